// The test servers (cpp-httplib) run inside the networked test programs from a prebuilt library that
// is not built with ThreadSanitizer; it cannot see that library's own hand-overs between its threads,
// so what it reports from inside it is not ours. A report with our code on both sides is never
// suppressed by this. Read by the ThreadSanitizer runtime at start; unused in other builds.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
