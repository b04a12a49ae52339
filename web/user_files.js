// SPDX-License-Identifier: GPL-3.0-or-later
// The user's files (settings, worlds, autosaves, recordings, screenshots) live below the home
// folder, kept in the browser's IndexedDB: loaded before the program starts, and written back
// as soon as the program has closed or renamed a file there, so that a reload or a closed tab
// keeps every save. The data set at /data is read-only.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var home = '/home/web_user';
  Module['userHome'] = home;
  FS.mkdirTree(home);
  FS.mount(IDBFS, {}, home);
  var syncing = false, again = false, waiting = [];
  // Saves what changed to the browser's storage; `done` is called once it is stored.
  Module['storeUserFiles'] = function(done) {
    if (done) waiting.push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(error) {
      syncing = false;
      if (error) Module['printErr']('Your files could not be stored in the browser: ' + error);
      if (again) { again = false; Module['storeUserFiles'](); return; }
      var callbacks = waiting; waiting = [];
      callbacks.forEach(function(callback) { callback(error); });
    });
  };
  var inHome = function(path) { return typeof path === 'string' && path.indexOf(home + '/') === 0; };
  var close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function(stream) {
    var written = stream && inHome(stream.path) && (stream.flags & 3) !== 0;
    var result = close.apply(this, arguments);
    if (written) Module['storeUserFiles']();
    return result;
  };
  FS.rename = function(from, to) {
    var result = rename.apply(this, arguments);
    if (inHome(from) || inHome(to)) Module['storeUserFiles']();
    return result;
  };
  FS.unlink = function(path) {
    var result = unlink.apply(this, arguments);
    if (inHome(path)) Module['storeUserFiles']();
    return result;
  };
  addRunDependency('user-files');
  FS.syncfs(true, function(error) {
    if (error) Module['printErr']('Your files could not be read from the browser: ' + error);
    removeRunDependency('user-files');
  });
});
