// The module's imports: the page's notices go to Module.kesimoHost (given to
// createKesimo), and the programs' waits yield to the browser (Asyncify).
// A wait for input ends when kesimo_input_arrived is called (from a key or
// pointer call of the page) or at its timeout; a wait without a timeout sets
// no timer at all.
mergeInto(LibraryManager.library, {
  $kesimoWait: {
    wake: null,
    timer: 0,
  },

  $kesimoNotify: function (name, args) {
    var h = Module['kesimoHost'];
    if (h && typeof h[name] === 'function') h[name].apply(h, args);
  },

  kesimo_screen_dirty__deps: ['$kesimoNotify'],
  kesimo_screen_dirty: function () {
    kesimoNotify('screenDirty', []);
  },

  kesimo_print_page__deps: ['$kesimoNotify'],
  kesimo_print_page: function () {
    // The sheet (Module.kesimo.printedSheet) is the page's to draw; its
    // print dialog must not hold the program up.
    var sheet = Module['kesimo'].printedSheet();
    setTimeout(function () { kesimoNotify('printPage', [sheet]); }, 0);
  },

  kesimo_sync_files__deps: ['$kesimoNotify'],
  kesimo_sync_files: function () {
    kesimoNotify('syncFiles', []);
  },

  // The game's record (texts in UTF-8): each judged question and each
  // game's end, told to the page in their order, after the call (a failing
  // handler of the page must not stop the program).
  kesimo_question_judged__deps: ['$kesimoNotify'],
  kesimo_question_judged: function (title, author, step, question, choice1, choice2, choice3, answer, choice, right) {
    var judged = {
      collection: { title: UTF8ToString(title), author: UTF8ToString(author) },
      step: step,
      texts: [UTF8ToString(question), UTF8ToString(choice1), UTF8ToString(choice2), UTF8ToString(choice3)],
      answer: answer,
      choice: choice,
      right: right === 1,
    };
    setTimeout(function () { kesimoNotify('questionJudged', [judged]); }, 0);
  },

  kesimo_game_ended__deps: ['$kesimoNotify'],
  kesimo_game_ended: function (title, author, goal, points) {
    var end = {
      collection: { title: UTF8ToString(title), author: UTF8ToString(author) },
      goal: goal === 1,
      points: points,
    };
    setTimeout(function () { kesimoNotify('gameEnded', [end]); }, 0);
  },

  kesimo_program_ended__deps: ['$kesimoNotify'],
  kesimo_program_ended: function (code) {
    kesimoNotify('programEnded', [code]);
  },

  kesimo_wait_input__deps: ['$kesimoWait'],
  kesimo_wait_input: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      var done = false;
      var finish = function () {
        if (done) return;
        done = true;
        if (kesimoWait.timer) clearTimeout(kesimoWait.timer);
        kesimoWait.timer = 0;
        kesimoWait.wake = null;
        Module['kesimoWaitsQuietly'] = false;
        wakeUp();
      };
      kesimoWait.wake = finish;
      // Whether the program now waits for input alone, with no timer.
      Module['kesimoWaitsQuietly'] = milliseconds < 0;
      if (milliseconds >= 0) kesimoWait.timer = setTimeout(finish, milliseconds);
    });
  },

  kesimo_input_arrived__deps: ['$kesimoWait'],
  kesimo_input_arrived: function () {
    var wake = kesimoWait.wake;
    // Called from the page's key or pointer call, inside the module: the
    // waiting program goes on after that call has returned.
    if (wake) Promise.resolve().then(wake);
  },

  kesimo_sleep_ms: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      setTimeout(wakeUp, milliseconds);
    });
  },
});
