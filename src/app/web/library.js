// emscripten's own functions the page's libraries call without naming them to the linker: SDL's audio
// resumes the browser's audio context with autoResumeAudioContext and calls back through dynCall (an
// SDL built as emscripten's port names them itself; ours comes from Debian's source).
mergeInto(LibraryManager.library, {
  mixstage_page_library__deps: ['$autoResumeAudioContext', '$dynCall'],
  mixstage_page_library: function() {},
});
