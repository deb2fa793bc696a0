// Runs inside the game's script before it starts: the saves on the browser's persistent
// storage (or a portal's, in a build made for one), the audio that browsers hold until a
// gesture and that a portal may mute, the vibration motor and the battery. The page
// (index.html) shows what is reported here; the portal interface (portal.js) hears the
// game's moments through here.
(function () {
  var SAVES = '/data';
  // 'portal' in a build made with -DLANERUSH_WEB_SAVES=portal (set by a script before this one).
  var savesThrough = Module.lanerushSavesThrough || 'indexeddb';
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

  // A portal's storage keeps one text: every file of the saves' folder (the store, its
  // journal emptied at each save point) as base64.
  function portalStorage() {
    var storage = window.LaneRush && LaneRush.storage;
    return storage && typeof storage.load === 'function' && typeof storage.save === 'function' ? storage : null;
  }
  function savesAsText() {
    var files = {};
    FS.readdir(SAVES).forEach(function (name) {
      if (name === '.' || name === '..' || /-shm$/.test(name)) return;
      var bytes = FS.readFile(SAVES + '/' + name);
      var text = '';
      for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      files[name] = btoa(text);
    });
    return JSON.stringify({ files: files });
  }
  function savesFromText(text) {
    var files = JSON.parse(text).files || {};
    Object.keys(files).forEach(function (name) {
      if (!/^[A-Za-z0-9._-]+$/.test(name)) return;  // a file of the folder, never a path out of it
      var raw = atob(files[name]);
      var bytes = new Uint8Array(raw.length);
      for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
      FS.writeFile(SAVES + '/' + name, bytes);
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(SAVES);
    if (savesThrough === 'portal') {
      var storage = portalStorage();
      if (!storage) {
        storageRefused('the portal gave no storage');
        return;
      }
      addRunDependency('lanerush-saves');
      Promise.resolve().then(function () { return storage.load(); }).then(function (text) {
        if (text) savesFromText(text);
      }).catch(function (e) { storageRefused(e); }).then(function () { removeRunDependency('lanerush-saves'); });
      return;
    }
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
    function done(err) {
      syncing = false;
      if (err) {
        storageRefused(err);
        return;
      }
      if (syncAgain) {
        syncAgain = false;
        Module.lanerushPersist();
      }
    }
    if (savesThrough === 'portal') {
      Promise.resolve().then(function () { return portalStorage().save(savesAsText()); })
        .then(function () { done(null); }, function (e) { done(e || 'the portal refused'); });
      return;
    }
    FS.syncfs(false, done);
  };

  // A write-back is running or waiting: the page's tests wait for the saves to be out.
  Module.lanerushSavesPending = function () {
    return syncing || syncAgain;
  };

  // Audio runs once the page has had a gesture (a touch's end, a click or a key), and not
  // while a portal has it muted.
  var audioAllowed = false;
  var portalMuted = false;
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
    if (document.hidden || portalMuted) return;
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
      else if (audioAllowed && !portalMuted) ctx.resume();
    });
  });

  Module.lanerushMute = function (on) {
    portalMuted = on;
    audioContexts().forEach(function (ctx) {
      if (on) ctx.suspend();
      else if (audioAllowed && !document.hidden) ctx.resume();
    });
  };

  // A race sent as a link: the fragment is read by the game, whose decoder alone decides what
  // it holds (a fragment far longer than any code is cut, which leaves it as refused as it was).
  Module.lanerushFragment = location.hash.slice(0, 16384);
  // The address a sent race's link starts with: this page's own, without the options that are
  // only for its tests and demos.
  Module.lanerushPageAddress = (function () {
    var query = new URLSearchParams(location.search);
    ['autoplay', 'warp', 'pixels', 'raceit'].forEach(function (name) { query.delete(name); });
    var rest = query.toString();
    return location.origin + location.pathname + (rest ? '?' + rest : '');
  })();
  // The share panel opened (in the player's tap): the system's share sheet where there is one,
  // else the clipboard. Neither talks to any host; a refusal leaves the link on the panel.
  Module.lanerushSendRace = function (link) {
    if (navigator.share) {
      navigator.share({ title: 'Lane Rush', text: 'Race me in Lane Rush', url: link }).catch(function () {});
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(function () {
        if (Module.lanerushNotice) Module.lanerushNotice('Link copied: send it to a friend.');
      }, function () {});
    }
  };
  // Another race's link pasted into this page's address: a fragment alone does not reload.
  window.addEventListener('hashchange', function () {
    if (/^#race=/.test(location.hash)) location.reload();
  });

  // The game's moments for the portal interface.
  Module.lanerushPortalEvent = function (event) {
    if (window.LaneRush) LaneRush._event(event);
  };

  // Browsers tell no power-saving mode; a phone's own saver comes on at a low charge, so a
  // low battery that is not charging counts as one. Read before the game starts, which sets
  // its battery saver's default from it.
  var savesPower = false;
  Module.preRun.push(function () {
    if (!navigator.getBattery) return;
    addRunDependency('lanerush-battery');
    var answered = false;
    function answer() {
      if (answered) return;
      answered = true;
      removeRunDependency('lanerush-battery');
    }
    setTimeout(answer, 500);  // a browser that never answers does not hold the game back
    navigator.getBattery().then(function (battery) {
      savesPower = !battery.charging && battery.level <= 0.2;
    }).catch(function () {}).then(answer);
  });
  Module.lanerushSavesPower = function () {
    return savesPower;
  };

  // The system's own "reduce motion" choice. The query's answer is live: until the player sets
  // the game's switch, it follows the system as the system changes.
  var lessMotion = typeof matchMedia === 'function' ? matchMedia('(prefers-reduced-motion: reduce)') : null;
  Module.lanerushReducesMotion = function () {
    return !!(lessMotion && lessMotion.matches);
  };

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
