if (!document.getElementById) location.replace("$shtmlpageurl$" + location.hash);
