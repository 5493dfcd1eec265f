// The page's sound clips. Each clip stands in the player applet's AudioClip parameters
// ("'object' 'clip.AU' once size"); browsers that run no applets play the WAV file beside
// the clip, which holds the same samples, through an audio element.
var auPlayerClips = null;
var auPlayerAudio = {};

function auPlayerFindClips() {
  if (auPlayerClips) return auPlayerClips;
  auPlayerClips = {};
  var applet = document.getElementsByName ? document.getElementsByName("AuPlayer")[0] : null;
  if (!applet) return auPlayerClips;
  // The applet cannot run: its notice that Java is needed stays hidden.
  applet.style.display = "none";
  var params = applet.getElementsByTagName("PARAM");
  for (var i = 0; i < params.length; i++) {
    var name = params[i].getAttribute("NAME") || "";
    if (!/^AudioClip[0-9]+$/i.test(name)) continue;
    var m = /^'([^']*)' '([^']*)' (true|false) [0-9]+$/.exec(params[i].getAttribute("VALUE") || "");
    if (m) auPlayerClips[m[1]] = { wav: m[2].replace(/\.AU$/i, ".WAV"), once: m[3] == "true" };
  }
  return auPlayerClips;
}

function playAudioClip(name) {
  var clip = auPlayerFindClips()[name];
  if (!clip) return true;
  var audio = auPlayerAudio[name];
  if (!audio) {
    audio = document.createElement("audio");
    audio.src = clip.wav;
    audio.loop = !clip.once;
    audio.style.display = "none";
    document.body.appendChild(audio);
    auPlayerAudio[name] = audio;
  }
  try {
    audio.currentTime = 0;
    var started = audio.play();
    if (started && started.catch) started.catch(function () {});
  } catch (e) {}
  return true;
}

function stopAudioClip(name) {
  var audio = auPlayerAudio[name];
  if (audio) {
    audio.pause();
    try { audio.currentTime = 0; } catch (e) {}
  }
  return true;
}

if (window.addEventListener)
  window.addEventListener("load", function () { auPlayerFindClips(); });
