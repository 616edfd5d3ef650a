// The play folder kept in the browser's storage: the folder lives in the
// module's memory (/play), and IndexedDB keeps a copy, one record per file
// or folder ({timestamp, mode, contents} under its path, in the database
// "/play", store FILE_DATA, as earlier builds kept it, so a visitor's files
// stay theirs).
//
// A sync brings memory and storage together in ONE readwrite transaction,
// and IndexedDB runs such transactions one at a time for all pages of the
// origin (other tabs, other copies of the page): it reads what the storage
// holds, takes in what others changed or removed since this page's last
// sync, writes what this page changed and removes what it removed. A file
// changed on both sides since then gets this page's copy. A transaction the
// storage refuses (full, for instance) changes nothing, in the storage or in
// memory. The syncs of one page run one after another, never two at once.
//
// This file runs as kesimo.js loads, before the page creates the module
// (emcc's --extern-post-js): the storage is opened and read whole at once,
// beside the loading of the page's own scripts and of the module, and the
// module's first sync, which with nothing of the folder in memory yet only
// takes in, takes in that reading rather than asking again once the module
// runs.
//
// kesimoPlayStorage(FS) gives a module's keeping of its folder (FS, the
// module's file system): sync() resolves with {pulled} (how many files it
// took in from the storage) or rejects with the storage's error;
// writeChanges() writes this page's changes at once, for a page being left;
// changed() says whether the folder changed since it was last walked for a
// sync or a write (onChange(listener) is called as it becomes so); stop()
// ends the keeping for good (a sync still running takes nothing in).
var kesimoPlayStorage = (function () {
  var ROOT = '/play';
  var DB_NAME = '/play';
  var DB_VERSION = 21;
  var STORE = 'FILE_DATA';
  var DIR = 'dir';

  function openDatabase() {
    return new Promise(function (resolve, reject) {
      var factory = typeof indexedDB !== 'undefined' ? indexedDB : null;
      if (!factory) { reject(new Error('this browser has no IndexedDB')); return; }
      var request;
      try {
        request = factory.open(DB_NAME, DB_VERSION);
      } catch (err) {
        reject(err);
        return;
      }
      request.onupgradeneeded = function () {
        var db = request.result;
        var store = db.objectStoreNames.contains(STORE) ? request.transaction.objectStore(STORE) : db.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = function () {
        var db = request.result;
        // A newer build asking for another version gets it (the keeping
        // that uses the database opens it again for its next sync).
        db.onversionchange = function () { db.close(); };
        resolve(db);
      };
      request.onerror = function (event) {
        if (event && event.preventDefault) event.preventDefault();
        reject(request.error || new Error('IndexedDB did not open'));
      };
    });
  }

  // Everything `store` holds in two requests (rather than a key and a
  // record for each file): done(paths, records), in one order.
  function readAll(store, done) {
    var paths = store.getAllKeys();
    var all = store.getAll();
    all.onsuccess = function () { done(paths.result, all.result); };
  }

  // Everything the storage holds, in one readonly transaction:
  // {paths, records}, as soon as the second request has its answer (a
  // readonly transaction's answers are final; its end is one more turn of
  // the page's busy thread).
  function readWhole(db) {
    return new Promise(function (resolve, reject) {
      var transaction = db.transaction([STORE], 'readonly');
      readAll(transaction.objectStore(STORE), function (paths, records) { resolve({ paths: paths, records: records }); });
      transaction.onerror = function (event) { event.preventDefault(); };
      transaction.onabort = function () { reject(transaction.error || new Error('the storage was not read')); };
    });
  }

  // Opened and read as kesimo.js loads, for the first module to take.
  var early = null;
  if (typeof indexedDB !== 'undefined') {
    var earlyDatabase = openDatabase();
    early = { database: earlyDatabase, read: earlyDatabase.then(readWhole) };
    early.database.catch(function () {});
    early.read.catch(function () {});
  }

  return function keeping(FS) {
    var database = null;    // a promise of the open database
    var opened = null;      // the open database itself, once it is open
    var base = {};          // path -> timestamp (ms) or DIR, as of the last sync
    var queue = Promise.resolve();
    var stopped = false;
    var firstRead = null;   // a promise of the reading begun as kesimo.js loaded
    var changed = false;    // whether the folder changed since its last walk
    var takingIn = false;   // while memory takes in what the storage gave
    var changeListeners = [];

    function noteChange() {
      if (changed || takingIn) return;
      changed = true;
      changeListeners.forEach(function (listener) { listener(); });
    }

    // What changes a file or folder, as FS does it for the program and the
    // page alike; a change surely outside ROOT is none of the folder's.
    function outside(path) {
      return typeof path === 'string' && path.charAt(0) === '/' && path.indexOf('/..') < 0 &&
        path !== ROOT && path.indexOf(ROOT + '/') !== 0;
    }
    [['write', function (stream) { return stream && stream.path; }],
      ['truncate', function (at) { return typeof at === 'string' ? at : FS.getPath(at); }],
      ['mknod'], ['rmdir'], ['unlink'], ['utime'], ['chmod'], ['allocate', function (stream) { return stream && stream.path; }],
      ['rename', null, true], ['symlink', null, true]].forEach(function (how) {
      var original = FS[how[0]];
      if (typeof original !== 'function') return;
      var pathOf = how[1] || function (path) { return path; };
      FS[how[0]] = function (first, second) {
        var result = original.apply(this, arguments);
        if (!outside(pathOf(first)) || (how[2] && !outside(second))) noteChange();
        return result;
      };
    });

    // The database in use from now on: this keeping's once it is open.
    function adopt(db) {
      db.onversionchange = function () { db.close(); database = null; opened = null; };
      opened = db;
      return db;
    }

    // path -> timestamp or DIR for everything under ROOT now.
    // (Each entry is looked up in its folder's node, not by its whole path
    // again: a page being left walks the folder up to three times.)
    function localSet() {
      changed = false;
      var entries = {};
      var folders = [[ROOT, FS.lookupPath(ROOT).node]];
      while (folders.length) {
        var folder = folders.pop();
        folder[1].node_ops.readdir(folder[1]).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var path = folder[0] + '/' + name;
          var node = FS.lookupNode(folder[1], name);
          if (FS.isDir(node.mode)) {
            entries[path] = DIR;
            folders.push([path, node]);
          } else if (FS.isFile(node.mode)) {
            entries[path] = node.node_ops.getattr(node).mtime.getTime();
          }
        });
      }
      return entries;
    }

    function localNow(path) {
      try {
        var stat = FS.stat(path);
        return FS.isDir(stat.mode) ? DIR : stat.mtime.getTime();
      } catch (err) {
        return undefined;
      }
    }

    function record(path, stat) {
      var entry = { timestamp: stat.mtime, mode: stat.mode };
      if (!FS.isDir(stat.mode)) entry.contents = FS.readFile(path);
      return entry;
    }

    function parentOf(path) { return path.slice(0, path.lastIndexOf('/')); }

    // What a sync does with each path, from this page's last sync (b), memory
    // now (l) and the storage now (r): nothing when they agree; otherwise the
    // side that changed since the last sync wins, this page when both did.
    function plan(local, remote) {
      var steps = { put: [], pull: [], dropLocal: [], dropRemote: [] };
      var paths = Object.keys(Object.assign({}, base, local, remote)).sort();
      paths.forEach(function (path) {
        var b = base[path];
        var l = local[path];
        var r = remote[path];
        // A folder's own time changes with its entries: only whether it is
        // there counts.
        if (r !== undefined && (l === DIR || b === DIR)) r = DIR;
        if (l === r) return;
        if (l !== b) (l === undefined ? steps.dropRemote : steps.put).push(path);
        else (r === undefined ? steps.dropLocal : steps.pull).push(path);
      });
      return steps;
    }

    // A sync; `read` is the storage read whole beforehand (readWhole), which
    // stands for the sync's own reading when memory holds nothing yet: then
    // the sync only takes in, and needs no transaction of its own.
    function syncWith(db, read) {
      return new Promise(function (resolve, reject) {
        var failure = null;
        var takesOnly = read && Object.keys(base).length === 0 && Object.keys(localSet()).length === 0;
        var transaction = takesOnly ? null : db.transaction([STORE], 'readwrite');
        var store = transaction && transaction.objectStore(STORE);
        var remote = {};
        var after = null;       // the base once the transaction has committed
        var fetched = [];       // [path, record, time in memory when read]
        var dropped = [];       // [path, time in memory when read]
        function fail(err) {
          if (!failure) failure = err || new Error('the storage refused the play folder');
          try { if (transaction) transaction.abort(); } catch (e) { /* over already */ }
        }
        // Once the storage's part is done (committed).
        function takeIn() {
          if (stopped) { reject(new Error('the play folder is no longer kept')); return; }
          // Memory takes in what the storage gave, unless the program changed
          // that file in the meantime (its change goes out with the next sync;
          // a sync that only takes in has no meantime). Each folder is made
          // once (the paths come sorted, a folder before what it holds).
          // (Its own writes are no change of the page's: what they write is
          // the storage's already.)
          var folders = {};
          function makeFolder(path) {
            if (folders[path]) return;
            FS.mkdirTree(path);
            folders[path] = true;
          }
          var stays = false;
          takingIn = true;
          try {
            fetched.forEach(function (item) {
              var path = item[0];
              var entry = item[1];
              if (!takesOnly && localNow(path) !== item[2]) return;
              if (FS.isDir(entry.mode)) {
                makeFolder(path);
              } else {
                makeFolder(parentOf(path));
                FS.writeFile(path, entry.contents);
                FS.utime(path, entry.timestamp.getTime(), entry.timestamp.getTime());
              }
            });
            dropped.reverse().forEach(function (item) {
              var path = item[0];
              if (localNow(path) !== item[1]) return;
              try {
                if (item[1] === DIR) FS.rmdir(path); else FS.unlink(path);
              } catch (err) { stays = true; /* a folder still holding files */ }
            });
          } finally {
            takingIn = false;
          }
          if (stays) noteChange();
          base = after;
          resolve({ pulled: fetched.length + dropped.length });
        }
        // What the storage holds, then the plan; `records` holds the records
        // themselves when they were read whole.
        function planned(records) {
          try {
            var local = localSet();
            var steps = plan(local, remote);
            after = Object.assign({}, local);
            steps.pull.forEach(function (path) {
              after[path] = remote[path];
              var seen = local[path];
              if (records) { fetched.push([path, records[path], seen]); return; }
              var request = store.get(path);
              request.onsuccess = function () { if (request.result) fetched.push([path, request.result, seen]); };
            });
            steps.dropLocal.forEach(function (path) {
              delete after[path];
              dropped.push([path, local[path]]);
            });
            steps.put.forEach(function (path) { store.put(record(path, FS.stat(path)), path); });
            steps.dropRemote.slice().reverse().forEach(function (path) { store.delete(path); });
          } catch (err) {
            fail(err);
          }
        }
        function timeOf(key) { return key instanceof Date ? key.getTime() : key; }
        // The storage read whole: its paths and their records, in one order.
        function plannedWhole(paths, all) {
          var records = {};
          paths.forEach(function (path, i) {
            // As the index holds them: records with a timestamp that is a key.
            var entry = all[i];
            var time = entry ? timeOf(entry.timestamp) : undefined;
            if (!((typeof time === 'number' && !isNaN(time)) || typeof time === 'string')) return;
            remote[path] = time;
            records[path] = entry;
          });
          planned(records);
        }
        if (takesOnly) {
          plannedWhole(read.paths, read.records);
          if (failure) reject(failure); else takeIn();
          return;
        }
        transaction.onerror = function (event) {
          event.preventDefault();
          fail(event.target.error);
        };
        transaction.onabort = function () {
          noteChange();
          reject(failure || transaction.error || new Error('the storage refused the play folder'));
        };
        transaction.oncomplete = takeIn;
        if (Object.keys(base).length === 0) {
          // The page's first sync takes in all the storage holds: read whole
          // in two requests rather than a key and a record for each file.
          readAll(store, plannedWhole);
          return;
        }
        var cursor = store.index('timestamp').openKeyCursor();
        cursor.onsuccess = function () {
          var at = cursor.result;
          if (at) {
            remote[at.primaryKey] = timeOf(at.key);
            at.continue();
            return;
          }
          planned(null);
        };
      });
    }

    function sync() {
      var run = queue.then(function () {
        if (stopped) throw new Error('the play folder is no longer kept');
        var read = firstRead;
        firstRead = null;
        if (!database) database = openDatabase().then(adopt);
        return database.then(function (db) {
          // A reading that failed leaves the sync to read for itself.
          return (read || Promise.resolve(null)).catch(function () { return null; }).then(function (whole) { return syncWith(db, whole); });
        }).catch(function (err) {
          // A database that failed to open, or was closed, is opened afresh
          // by the next sync.
          if (!err || err.name !== 'QuotaExceededError') { database = null; opened = null; }
          throw err;
        });
      });
      queue = run.catch(function () {});
      return run;
    }

    // This page's changes since its last sync, written in one transaction that
    // needs nothing more of the page once asked for: for a page being left,
    // which a browser may freeze at once and keep frozen in its history
    // (WebKit does); a sync frozen halfway would hold the storage from every
    // other page of the origin (another copy of kesimo.html opened in the same
    // tab waited for it for good). Nothing changed, nothing is asked of the
    // storage. A write that fails is written again by the next sync, should
    // the page come back. Returns whether a write was asked for.
    function writeChanges() {
      if (stopped || !opened || !changed) return false;
      var local = localSet();
      var put = [];
      var drop = [];
      Object.keys(Object.assign({}, base, local)).sort().forEach(function (path) {
        if (local[path] !== base[path]) (local[path] === undefined ? drop : put).push(path);
      });
      if (put.length === 0 && drop.length === 0) return false;
      var transaction;
      try {
        transaction = opened.transaction([STORE], 'readwrite');
        var store = transaction.objectStore(STORE);
        put.forEach(function (path) { store.put(record(path, FS.stat(path)), path); });
        drop.slice().reverse().forEach(function (path) { store.delete(path); });
      } catch (err) {
        // A database the browser closed: the next sync opens it again.
        if (transaction) try { transaction.abort(); } catch (e) { /* over already */ }
        database = null;
        opened = null;
        noteChange();
        return false;
      }
      transaction.onerror = function (event) { event.preventDefault(); };
      transaction.onabort = noteChange;
      transaction.oncomplete = function () {
        put.forEach(function (path) { base[path] = local[path]; });
        drop.forEach(function (path) { delete base[path]; });
      };
      if (typeof transaction.commit === 'function') transaction.commit();
      return true;
    }

    function stop() { stopped = true; }

    // The first keeping takes the database opened as kesimo.js loaded, and
    // its reading; the first sync waits for them and meets their failure, if
    // any. Another keeping opens the database as it starts.
    if (early) {
      database = early.database.then(adopt);
      firstRead = early.read;
      early = null;
    } else {
      database = openDatabase().then(adopt);
    }
    database.catch(function () {});

    return {
      sync: sync, writeChanges: writeChanges, stop: stop,
      changed: function () { return changed; },
      onChange: function (listener) { changeListeners.push(listener); },
    };
  };
})();
