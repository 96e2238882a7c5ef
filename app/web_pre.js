// Runs before the module takes its output functions: the last lines the game writes to
// standard error are kept, so that a fatal message on the page can name the broken file.
(function() {
  var kept = Module['cutboardErrors'] = [];
  var print = Module['printErr'] || console.warn.bind(console);
  Module['printErr'] = function(text) {
    kept.push(String(text));
    if (kept.length > 12) kept.shift();
    print(text);
  };
})();
