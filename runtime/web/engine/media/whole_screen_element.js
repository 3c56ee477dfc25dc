// Asked of the page, in a world of its own that the page's scripts never see:
// what has the whole screen, as its element's name; empty for nothing.
(function () {
  var element = document.fullscreenElement;
  return element ? element.localName : '';
})();
