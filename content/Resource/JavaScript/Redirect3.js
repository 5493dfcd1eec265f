if (document.getElementById) location.replace("$dhtmlpageurl$" + location.hash);
