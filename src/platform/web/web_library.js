// SPDX-License-Identifier: GPL-3.0-or-later
// The browser side of the web backend (src/platform/web): the waits that hand the page back to
// the browser, the canvas, pointer lock and full screen, the audio context, the page's dialog.
mergeInto(LibraryManager.library, {
  // Resumes at the browser's next frame callback.
  ostrel_web_next_frame__sig: 'v',
  ostrel_web_next_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
  },
  // Resumes once the browser has handled what waits (events, storage, workers), without the
  // minimum delay of a timer.
  ostrel_web_yield__sig: 'v',
  ostrel_web_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { wakeUp(); };
      channel.port2.postMessage(0);
    });
  },
  ostrel_web_sleep__sig: 'vi',
  ostrel_web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) { setTimeout(wakeUp, ms); });
  },

  // Copies the RGBA frame to the canvas and sizes the canvas on the page: scaling 0 stretch,
  // 1 aspect, 2 whole multiples; smooth filters instead of showing square pixels.
  ostrel_web_present__sig: 'viiiii',
  ostrel_web_present: function(rgba, width, height, scaling, smooth) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      Module.ostrelImage = null;
    }
    if (!Module.ostrelImage) Module.ostrelImage = canvas.getContext('2d').createImageData(width, height);
    var image = Module.ostrelImage;
    image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    canvas.getContext('2d').putImageData(image, 0, 0);
    if (Module['onPresent']) Module['onPresent'](width, height, scaling, smooth);
  },

  ostrel_web_set_pointer_lock__sig: 'vi',
  ostrel_web_set_pointer_lock: function(locked) {
    Module.ostrelWantsPointerLock = !!locked;
    var canvas = Module['canvas'];
    if (!locked && document.pointerLockElement) document.exitPointerLock();
    // Browsers lock only during a user's click: a wanted lock is taken at the next click.
    if (locked && canvas && document.pointerLockElement !== canvas && navigator.userActivation &&
        navigator.userActivation.isActive)
      canvas.requestPointerLock();
  },
  ostrel_web_set_full_screen__sig: 'vi',
  ostrel_web_set_full_screen: function(full) {
    if (Module['setFullScreen']) Module['setFullScreen'](!!full);
  },
  ostrel_web_is_full_screen__sig: 'i',
  ostrel_web_is_full_screen: function() { return document.fullscreenElement ? 1 : 0; },
  ostrel_web_page_visible__sig: 'i',
  ostrel_web_page_visible: function() { return document.visibilityState === 'visible' ? 1 : 0; },
  ostrel_web_set_cursor_visible__sig: 'vi',
  ostrel_web_set_cursor_visible: function(visible) {
    if (Module['canvas']) Module['canvas'].style.cursor = visible ? '' : 'none';
  },
  ostrel_web_show_message__sig: 'vii',
  ostrel_web_show_message: function(caption, text) {
    if (Module['showMessage']) Module['showMessage'](UTF8ToString(caption), UTF8ToString(text));
  },

  // The audio context plays what the program's ostrel_web_mix puts in `buffer` at 22050 frames
  // per second; the browser converts to the device's rate.
  ostrel_web_open_audio__sig: 'iii',
  ostrel_web_open_audio: function(buffer, frames) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context;
    try { context = new Context({sampleRate: 22050}); } catch (e) { return 0; }
    var node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function(event) {
      var left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
      Module['_ostrel_web_mix'](buffer, left.length);
      var samples = HEAP16.subarray(buffer >> 1, (buffer >> 1) + 2 * left.length);
      for (var i = 0; i < left.length; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
    };
    node.connect(context.destination);
    Module.ostrelAudio = {context: context, node: node};
    return 1;
  },
  ostrel_web_close_audio__sig: 'v',
  ostrel_web_close_audio: function() {
    if (!Module.ostrelAudio) return;
    Module.ostrelAudio.node.onaudioprocess = null;
    Module.ostrelAudio.node.disconnect();
    Module.ostrelAudio.context.close();
    Module.ostrelAudio = null;
  },
});
