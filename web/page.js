// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the program: starts it on the first click (which also lets the browser play
// sound), places the canvas as the program's scaling asks, shows its messages, and lets the
// user download their files and open a world file of their own.
//
// The address may carry, for tests and benchmarks: args=... (the program's command line,
// separated by spaces), threads=N (render threads for this visit, instead of the settings).
'use strict';
(function() {
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('canvas');
  var startButton = document.getElementById('start');
  var screen = document.getElementById('screen');
  var notice = document.getElementById('notice');
  var log = document.getElementById('log');
  var stagedWorld = null;  // an uploaded world, kept in memory until the program has read it
  var shown = {width: 0, height: 0, scaling: 1, smooth: 0};

  function say(text) {
    notice.textContent = text;
    notice.hidden = !text;
  }

  function print(text) {
    console.log(text);
    log.textContent += text + '\n';
  }

  // Scaling: 0 stretch, 1 keep the aspect, 2 whole multiples only.
  function placeCanvas() {
    var room = screen.getBoundingClientRect();
    if (!shown.width || !room.width || !room.height) return;
    var sx = room.width / shown.width, sy = room.height / shown.height;
    var width = room.width, height = room.height;
    if (shown.scaling !== 0) {
      var scale = Math.min(sx, sy);
      if (shown.scaling === 2 && scale >= 1) scale = Math.floor(scale);
      width = shown.width * scale;
      height = shown.height * scale;
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.imageRendering = shown.smooth ? 'auto' : 'pixelated';
  }
  window.addEventListener('resize', placeCanvas);

  function showMessage(caption, text) {
    print(caption + ': ' + text);
    document.getElementById('message-caption').textContent = caption;
    document.getElementById('message-text').textContent = text;
    var dialog = document.getElementById('message');
    if (!dialog.open) dialog.showModal();
  }

  function setFullScreen(full) {
    if (full && !document.fullscreenElement) screen.requestFullscreen().catch(function() {});
    if (!full && document.fullscreenElement) document.exitFullscreen().catch(function() {});
  }
  document.getElementById('fullscreen').onclick = function() { setFullScreen(true); };

  // A click on the picture gives the mouse to the program when it has asked for it.
  canvas.addEventListener('mousedown', function() {
    canvas.focus();
    if (Module.ostrelWantsPointerLock && document.pointerLockElement !== canvas) canvas.requestPointerLock();
  });

  function userPath(folder) { return Module.userHome + '/' + folder; }
  function userWorldFolder() { return userPath('.local/share/Ostrel'); }

  // Everything the program keeps for the user, with a download link each.
  function listFiles() {
    var list = document.getElementById('file-list');
    list.textContent = '';
    var walk = function(path) {
      var names;
      try { names = FS.readdir(path); } catch (e) { return; }
      names.forEach(function(name) {
        if (name === '.' || name === '..') return;
        var full = path + '/' + name;
        var stat = FS.stat(full);
        if (FS.isDir(stat.mode)) return walk(full);
        var item = document.createElement('li');
        var link = document.createElement('a');
        link.textContent = full.substring(Module.userHome.length + 1);
        link.href = '#';
        link.onclick = function(event) {
          event.preventDefault();
          var blob = new Blob([FS.readFile(full)], {type: 'application/octet-stream'});
          var anchor = document.createElement('a');
          anchor.href = URL.createObjectURL(blob);
          anchor.download = name;
          anchor.click();
          setTimeout(function() { URL.revokeObjectURL(anchor.href); }, 1000);
        };
        item.appendChild(link);
        list.appendChild(item);
      });
    };
    walk(Module.userHome);
    if (!list.firstChild) list.textContent = 'No files yet.';
  }
  document.getElementById('files').addEventListener('toggle', listFiles);

  // An uploaded world is run from memory; only a world the program has read without a fault
  // is stored among the user's worlds, under a name that is free, so nothing stored is lost.
  document.getElementById('upload').onchange = function(event) {
    var file = event.target.files[0];
    if (!file) return;
    file.arrayBuffer().then(function(bytes) {
      FS.mkdirTree('/tmp/upload');
      stagedWorld = '/tmp/upload/' + file.name.replace(/[^A-Za-z0-9._ -]/g, '_');
      FS.writeFile(stagedWorld, new Uint8Array(bytes));
      say('"' + file.name + '" is opened when you click Start.');
    });
  };

  function freeWorldName(name) {
    var folder = userWorldFolder();
    FS.mkdirTree(folder);
    var dot = name.lastIndexOf('.');
    var stem = dot > 0 ? name.substring(0, dot) : name, ending = dot > 0 ? name.substring(dot) : '';
    var candidate = folder + '/' + name;
    for (var n = 2; FS.analyzePath(candidate).exists; ++n) candidate = folder + '/' + stem + '-' + n + ending;
    return candidate;
  }

  function keepStagedWorld() {
    var target = freeWorldName(stagedWorld.substring(stagedWorld.lastIndexOf('/') + 1));
    FS.writeFile(target, FS.readFile(stagedWorld));
    Module.storeUserFiles();
    print('The world is stored as ' + target.substring(Module.userHome.length + 1) + '.');
  }

  function commandLine() {
    var args = (params.get('args') || '').split(' ').filter(function(arg) { return arg; });
    // By its name from its folder: the program takes a word starting with '/' for a switch.
    if (stagedWorld) args.unshift(stagedWorld.substring(stagedWorld.lastIndexOf('/') + 1));
    if (document.getElementById('editor').checked) args.push('-editor');
    return args;
  }

  // A visit with threads=N draws on N threads whatever the settings say (and keeps them).
  function chooseThreads() {
    var threads = params.get('threads');
    if (!threads) return;
    FS.writeFile('/tmp/visit.conf', 'Render Threads=' + parseInt(threads, 10) + '\n');
    ENV.OSTREL_SETTINGS = '/tmp/visit.conf';
  }

  function start() {
    startButton.disabled = true;
    startButton.textContent = 'Running';
    say('');
    canvas.focus();
    chooseThreads();
    FS.chdir(stagedWorld ? stagedWorld.substring(0, stagedWorld.lastIndexOf('/')) : Module.userHome);
    Module.callMain(commandLine());
  }

  window.Module = {
    canvas: canvas,
    print: print,
    printErr: print,
    showMessage: showMessage,
    setFullScreen: setFullScreen,
    onPresent: function(width, height, scaling, smooth) {
      if (width === shown.width && height === shown.height && scaling === shown.scaling && smooth === shown.smooth)
        return;
      shown = {width: width, height: height, scaling: scaling, smooth: smooth};
      placeCanvas();
    },
    onRuntimeInitialized: function() {
      if (!self.crossOriginIsolated) {
        say('This page must be served with cross-origin isolation (see README) for the program to run.');
        return;
      }
      startButton.disabled = false;
      startButton.textContent = 'Start';
      startButton.onclick = start;
    },
    onAbort: function(what) {
      showMessage('Ostrel', 'The program stopped: ' + what);
    },
    onExit: function(code) {
      Module.exitCode = code;
      if (stagedWorld && code === 0) keepStagedWorld();
      stagedWorld = null;
      Module.storeUserFiles(function() {
        Module.stored = true;
        startButton.textContent = 'Ended: reload to start again';
      });
    },
  };
  if (!self.crossOriginIsolated) say('This page must be served with cross-origin isolation (see README) for the program to run.');
})();
