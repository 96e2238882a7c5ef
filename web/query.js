'use strict';
// The page's address is outside input: only these switches reach the game's command line, each
// in the one form the game knows, so a crafted link can never hand it a path or another option.
(function (root) {
  const SEED = /^[0-9]{1,20}$/;

  function cutboardArguments(search) {
    const query = new URLSearchParams(search);
    const args = [];
    const autoplay = query.get('autoplay');
    if (autoplay === '1') args.push('--autoplay');
    else if (autoplay === 'sloppy') args.push('--autoplay=sloppy');
    if (query.get('mute') === '1') args.push('--mute');
    const seed = query.get('seed');
    if (seed !== null && SEED.test(seed)) args.push('--seed', seed);
    if (query.get('debug') === '1') args.push('--debug');
    return args;
  }

  if (typeof module === 'object' && module.exports) module.exports = { cutboardArguments };
  else root.cutboardArguments = cutboardArguments;
})(this);
