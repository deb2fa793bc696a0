// Runs inside the game's script before it starts: the saves on the browser's persistent
// storage, the audio that browsers hold until a gesture, and the vibration motor. The page
// (index.html) shows what is reported here.
(function () {
  var SAVES = '/data';
  var storageWorks = true;
  var warned = false;
  var syncing = false;
  var syncAgain = false;

  function storageRefused(why) {
    storageWorks = false;
    if (warned) return;
    warned = true;
    console.warn('Lane Rush: progress will not be kept (' + why + ')');
    if (Module.lanerushNotice) Module.lanerushNotice('This browser keeps no saved data here: you can play, but progress will not be kept.');
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(SAVES);
    try {
      FS.mount(IDBFS, {}, SAVES);
    } catch (e) {
      storageRefused(e);
      return;
    }
    // The saved files are read back before main opens the store.
    addRunDependency('lanerush-saves');
    FS.syncfs(true, function (err) {
      if (err) storageRefused(err);
      removeRunDependency('lanerush-saves');
    });
  });

  // Called by the game after every frame in which the saves changed. One write-back at a time;
  // changes made meanwhile go out with the next.
  Module.lanerushPersist = function () {
    if (!storageWorks) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        storageRefused(err);
        return;
      }
      if (syncAgain) {
        syncAgain = false;
        Module.lanerushPersist();
      }
    });
  };

  // A write-back is running or waiting: the page's tests wait for the saves to be out.
  Module.lanerushSavesPending = function () {
    return syncing || syncAgain;
  };

  // Audio runs once the page has had a gesture: a touch's end, a click or a key.
  var audioAllowed = false;
  function audioContexts() {
    var list = [];
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) {
        if (AL.contexts[id] && AL.contexts[id].audioCtx) list.push(AL.contexts[id].audioCtx);
      }
    }
    return list;
  }
  function allowAudio() {
    audioAllowed = true;
    if (document.hidden) return;
    audioContexts().forEach(function (ctx) {
      if (ctx.state === 'suspended') ctx.resume();
    });
  }
  ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
    document.addEventListener(type, allowAudio, true);
  });
  document.addEventListener('visibilitychange', function () {
    audioContexts().forEach(function (ctx) {
      // What the audio was once hidden is kept for the page's tests.
      if (document.hidden) ctx.suspend().then(function () { Module.lanerushAudioWhenHidden = ctx.state; });
      else if (audioAllowed) ctx.resume();
    });
  });

  // 'none' before the game opens a sound device, else the state of its audio ('running', ...).
  Module.lanerushAudioState = function () {
    var states = audioContexts().map(function (ctx) { return ctx.state; });
    return states.length ? states.join(',') : 'none';
  };

  Module.lanerushCanVibrate = function () {
    return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function';
  };
  Module.lanerushVibrate = function (ms) {
    // Browsers refuse a buzz (with a console warning) until the page has been touched; a
    // player's race always starts with a touch, a bot's in autoplay never does.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    if (Module.lanerushCanVibrate()) navigator.vibrate(ms);
  };
})();
