// Slide shows and text effects of built pages. Each applet of ours (its CODE names one of
// LatticaSlideShow, LatticaScrollText, LatticaTracker, LatticaCoalesce) is replaced by a
// box of its size on its AppBGColor, driven by its PARAMs. Every applet item loads this
// file, so it may run several times: applets already replaced are not seen again. It
// fetches nothing.
(function () {
  "use strict";
  if (window.latticaApplets) {
    window.latticaApplets.run();
    return;
  }

  function paramsOf(applet) {
    var map = {};
    var list = applet.getElementsByTagName("param");
    for (var i = 0; i < list.length; i++) {
      var name = (list[i].getAttribute("name") || "").toLowerCase();
      map[name] = (list[i].getAttribute("value") || "").trim();
    }
    return map;
  }

  function number(text, fallback) {
    var n = parseInt(text, 10);
    return isNaN(n) ? fallback : n;
  }

  function linesOf(p) {
    if (p.text !== undefined) return [p.text];
    var lines = [];
    var count = number(p.textcount, 0);
    for (var i = 1; i <= count; i++) if (p["text" + i] !== undefined) lines.push(p["text" + i]);
    return lines.length ? lines : [""];
  }

  // The box that takes the applet's place.
  function makeBox(applet, p, kind) {
    var box = document.createElement("div");
    box.className = "lattica-applet lattica-" + kind;
    var s = box.style;
    s.position = "relative";
    s.display = "inline-block";
    s.overflow = "hidden";
    s.width = number(applet.getAttribute("width"), 100) + "px";
    s.height = number(applet.getAttribute("height"), 100) + "px";
    s.backgroundColor = p.appbgcolor || "white";
    s.verticalAlign = "top";
    s.fontFamily = "Arial, 'Liberation Sans', sans-serif";
    s.fontSize = "20pt";
    s.whiteSpace = "pre";
    s.cursor = "default";
    applet.parentNode.replaceChild(box, applet);
    return box;
  }

  function textLayer(box, color) {
    var t = document.createElement("div");
    t.className = "lattica-text";
    var s = t.style;
    s.position = "absolute";
    s.left = "0";
    s.top = "50%";
    s.transform = "translateY(-50%)";
    s.color = color || "black";
    box.appendChild(t);
    return t;
  }

  // ---- Slide show ----

  function slides(box, p) {
    var count = number(p.numimages, 0);
    var images = [];
    for (var i = 1; i <= count; i++) {
      if (!p["image" + i]) continue;
      var img = document.createElement("img");
      img.src = p["image" + i];
      img.alt = "";
      img.className = "lattica-slide";
      img.style.position = "absolute";
      img.style.left = "0";
      img.style.top = "0";
      img.style.display = "none";
      box.appendChild(img);
      images.push(img);
    }
    if (!images.length) return;
    var current = 0;
    function show(index) {
      current = (index + images.length) % images.length;
      for (var i = 0; i < images.length; i++) images[i].style.display = i === current ? "block" : "none";
      box.setAttribute("data-slide", String(current + 1));
      box.setAttribute("data-slide-src", images[current].getAttribute("src"));
    }
    show(0);
    var auto = (p.autoplay || "").toLowerCase() === "true";
    var controls = (p.controls || "").toLowerCase() === "true";
    if (auto) {
      var delay = Math.max(number(p.delaybetweenimages, 10), 1) * 1000;
      setInterval(function () { show(current + 1); }, delay);
    }
    if (controls) {
      var bar = document.createElement("div");
      bar.style.position = "absolute";
      bar.style.left = "0";
      bar.style.right = "0";
      bar.style.bottom = "4px";
      bar.style.textAlign = "center";
      bar.style.fontSize = "10pt";
      [["Previous", -1], ["Next", 1]].forEach(function (b) {
        var button = document.createElement("button");
        button.type = "button";
        button.textContent = b[0];
        button.className = "lattica-" + b[0].toLowerCase();
        button.style.margin = "0 4px";
        button.addEventListener("click", function (e) {
          e.stopPropagation();
          show(current + b[1]);
        });
        bar.appendChild(button);
      });
      box.appendChild(bar);
    }
    if (!auto && !controls) {
      box.style.cursor = "pointer";
      box.addEventListener("click", function () { show(current + 1); });
    }
  }

  // ---- Text effects ----

  function scroll(box, p) {
    var lines = linesOf(p);
    var layer = textLayer(box, p.textcolor);
    var width = box.clientWidth || parseInt(box.style.width, 10);
    var line = 0;
    var x = width;
    layer.textContent = lines[0];
    setInterval(function () {
      x -= 3;
      if (x < -layer.offsetWidth) {
        line = (line + 1) % lines.length;
        layer.textContent = lines[line];
        x = width;
      }
      layer.style.left = x + "px";
      box.setAttribute("data-step", String(x));
    }, 30);
  }

  function letters(layer, text) {
    layer.textContent = "";
    var spans = [];
    for (var i = 0; i < text.length; i++) {
      var span = document.createElement("span");
      span.textContent = text.charAt(i);
      span.style.position = "relative";
      layer.appendChild(span);
      spans.push(span);
    }
    return spans;
  }

  function centre(box, layer) {
    var width = box.clientWidth || parseInt(box.style.width, 10);
    layer.style.left = Math.max((width - layer.offsetWidth) / 2, 0) + "px";
  }

  function rgb(color) {
    var probe = document.createElement("span");
    probe.style.color = color;
    document.body.appendChild(probe);
    var m = /(\d+),\s*(\d+),\s*(\d+)/.exec(getComputedStyle(probe).color) || [0, 0, 0, 0];
    document.body.removeChild(probe);
    return [+m[1], +m[2], +m[3]];
  }

  function mix(a, b, t) {
    return "rgb(" + [0, 1, 2].map(function (i) { return Math.round(a[i] + (b[i] - a[i]) * t); }).join(",") + ")";
  }

  function tracker(box, p) {
    var lines = linesOf(p);
    var fade = p.fadetocolor !== undefined;
    // In fade mode TextColor is the highlight's colour and FadeToColor the text's.
    var rest = fade ? p.fadetocolor : p.textcolor;
    var lit = fade ? p.textcolor : p.highlightcolor;
    var size = Math.max(number(p.fadesize, 5), 1);
    var restRgb = rgb(rest || "black");
    var litRgb = rgb(lit || "gray");
    var layer = textLayer(box, rest);
    var line = 0;
    var spans = letters(layer, lines[0]);
    centre(box, layer);
    var at = -1;
    setInterval(function () {
      at++;
      if (at >= spans.length + size) {
        at = 0;
        line = (line + 1) % lines.length;
        spans = letters(layer, lines[line]);
        centre(box, layer);
      }
      for (var i = 0; i < spans.length; i++) {
        var d = at - i;
        if (d === 0) spans[i].style.color = lit || "gray";
        else if (fade && d > 0 && d < size) spans[i].style.color = mix(litRgb, restRgb, d / size);
        else spans[i].style.color = "";
      }
      box.setAttribute("data-step", String(at));
    }, 120);
  }

  function coalesce(box, p) {
    var lines = linesOf(p);
    var color = p.colors !== undefined ? p.colors : p.textcolor;
    var steps = Math.max(number(p.steps, 25), 1);
    var layer = textLayer(box, color);
    var line = 0;
    var step = 0;
    var spans = [];
    var from = [];
    var seed = 7;
    function random() {
      seed = (seed * 9301 + 49297) % 233280;
      return seed / 233280 - 0.5;
    }
    function start() {
      spans = letters(layer, lines[line]);
      centre(box, layer);
      from = spans.map(function () {
        return [random() * box.clientWidth, random() * box.clientHeight * 2];
      });
      step = 0;
    }
    start();
    setInterval(function () {
      step++;
      if (step > steps + 40) {
        line = (line + 1) % lines.length;
        start();
      }
      var left = Math.max(steps - step, 0) / steps;
      for (var i = 0; i < spans.length; i++) {
        spans[i].style.left = Math.round(from[i][0] * left) + "px";
        spans[i].style.top = Math.round(from[i][1] * left) + "px";
        spans[i].style.opacity = String(1 - left * 0.8);
      }
      box.setAttribute("data-step", String(step));
    }, 60);
  }

  var kinds = [
    ["latticaslideshow", "slides", slides],
    ["latticascrolltext", "scroll", scroll],
    ["latticatracker", "tracker", tracker],
    ["latticacoalesce", "coalesce", coalesce],
  ];

  function run() {
    var applets = Array.prototype.slice.call(document.getElementsByTagName("applet"));
    applets.forEach(function (applet) {
      var code = (applet.getAttribute("code") || "").toLowerCase();
      for (var i = 0; i < kinds.length; i++) {
        if (code.indexOf(kinds[i][0]) !== 0) continue;
        var p = paramsOf(applet);
        kinds[i][2](makeBox(applet, p, kinds[i][1]), p);
        return;
      }
    });
  }

  window.latticaApplets = { run: run };
  run();
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", run);
})();
