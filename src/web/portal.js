// Lane Rush's interface for game portals: window.LaneRush, there from the page's first script
// on, so a portal's SDK can be wired to it without rebuilding the game. The page requests
// nothing from any host but its own; a portal's SDK is the portal's to load.
//
//   LaneRush.pause()          pauses the race (an advert, the portal's own menu). The game
//                             saves as it pauses and shows its pause card.
//   LaneRush.resume()         goes on at once, without waiting for the player's tap.
//   LaneRush.mute(true|false) silences the game's sound, or gives it back, without touching
//                             the player's own sound switches.
//   LaneRush.isMuted(), LaneRush.isPaused()
//   LaneRush.on(event, fn), LaneRush.off(event, fn)
//                             events: 'gameplaystart' (a race is being played),
//                             'gameplaystop' (it ended, or was paused, or a prompt stopped it),
//                             'levelcomplete' (a level was won). Each is also sent to window as
//                             a DOM event named 'lanerush:' + event.
//   LaneRush.storage          for a build made with -DLANERUSH_WEB_SAVES=portal only: set it,
//                             before the game has loaded, to an object with load() giving a
//                             Promise of the text saved last (or null), and save(text) giving
//                             a Promise; the saves go there instead of the browser's storage.
//
// Calls made before the game has started take effect when it does.
(function () {
  var listeners = { gameplaystart: [], gameplaystop: [], levelcomplete: [] };
  var started = false;
  var paused = false;
  var muted = false;

  function game() { return started && window.Module ? window.Module : null; }

  window.LaneRush = {
    pause: function () {
      paused = true;
      if (game()) Module._lanerush_portal_pause();
    },
    resume: function () {
      paused = false;
      if (game()) Module._lanerush_portal_resume();
    },
    mute: function (on) {
      muted = !!on;
      if (window.Module && Module.lanerushMute) Module.lanerushMute(muted);
    },
    isMuted: function () { return muted; },
    isPaused: function () {
      if (!game()) return paused;
      return JSON.parse(UTF8ToString(Module._lanerush_page_status())).paused === true;
    },
    on: function (event, fn) {
      if (!listeners[event]) throw new Error('LaneRush: no event ' + event);
      listeners[event].push(fn);
    },
    off: function (event, fn) {
      if (listeners[event]) listeners[event] = listeners[event].filter(function (f) { return f !== fn; });
    },
    storage: null,

    // The page's own: the game has run its first frame, and tells of its moments.
    _started: function () {
      started = true;
      if (paused) Module._lanerush_portal_pause();
      if (muted && Module.lanerushMute) Module.lanerushMute(true);
    },
    _event: function (event) {
      (listeners[event] || []).slice().forEach(function (fn) {
        try { fn(event); } catch (e) { console.error(e); }
      });
      window.dispatchEvent(new CustomEvent('lanerush:' + event));
    }
  };
})();
