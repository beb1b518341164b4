// ThreadSanitizer suppressions for Debian's libcpp-httplib. The library is not
// built with ThreadSanitizer, so synchronisation inside it (inline atomics,
// the fast path of its static initialisers) is invisible and its server
// threads show races that are not there. Races whose stacks pass through the
// library are suppressed, which includes the test's own route handlers: keep
// what they share immutable or locked.
//
// Include this header in exactly one source file of a test program that uses
// LoopbackServer. The runtime calls the hook when ThreadSanitizer is on;
// otherwise it is an unused function.
#pragma once

extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
