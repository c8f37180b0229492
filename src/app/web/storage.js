// The page's persistent data folder: /data is the browser's own storage for this site (IndexedDB),
// read into memory before the program starts and copied back shortly after every change, so
// preferences and saves survive a reload and a closed tab. Runs before the program (emcc --pre-js).
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  var folder = '/data';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  Module.addRunDependency('mixstage-storage');

  // The copy from the storage into memory writes every file it restores: none of that is a change.
  var restored = false;
  var syncing = false, again = false, failed = false;
  function copyBack() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err && !failed) console.error('MixStage: the browser storage refused the saved data (' + err + '); it stays in memory');
      failed = !!err;
      if (again) { again = false; copyBack(); }
      else if (Module.onMixstageStored) Module.onMixstageStored();
    });
  }
  // Writes of one frame come in bursts: one copy after the burst, not one per write.
  var scheduled = false;
  function changed(path) {
    if (!restored || typeof path !== 'string' || scheduled) return;
    if (PATH_FS.resolve(path).indexOf(folder + '/') !== 0) return;
    scheduled = true;
    setTimeout(function() { scheduled = false; copyBack(); }, 0);
  }
  Module.mixstageStorageBusy = function() { return syncing || scheduled; };
  function watch(name, pathOf) {
    var original = FS[name];
    FS[name] = function() {
      var result = original.apply(this, arguments);
      try { changed(pathOf.apply(null, arguments)); } catch (e) {}
      return result;
    };
  }
  watch('write', function(stream) { return stream && stream.path; });
  watch('rename', function(from, to) { return typeof to === 'string' ? to : from; });
  watch('unlink', function(p) { return p; });
  watch('rmdir', function(p) { return p; });
  watch('truncate', function(p) { return typeof p === 'string' ? p : null; });
  watch('ftruncate', function(fd) { var s = FS.getStream(fd); return s && s.path; });
  watch('mknod', function(p) { return p; });
  watch('mkdir', function(p) { return p; });

  FS.syncfs(true, function(err) {
    if (err) console.error('MixStage: the saved data could not be read from the browser storage (' + err + '); starting afresh');
    restored = true;
    Module.mixstageStorageReady = true;
    Module.removeRunDependency('mixstage-storage');
  });
});
