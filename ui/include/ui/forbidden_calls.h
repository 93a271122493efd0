// The calls neither the program (core/) nor the pure layer (ui/layer/) may make, forced into both
// by their forbidden headers (core/forbidden.h, ui/layer/forbidden.h): the clock, random numbers,
// the environment and other programs, files, the console, threads, ending the process. Everything
// the two do then follows from what the host hands the layer, so a run replays exactly.
//
// Each C function is a function-like macro, so only a call is caught: a variable named time, clock
// or system compiles, and so does the algorithm std::remove (remove(path) is caught by its one
// argument). The standard types and objects are caught by name. A file that truly needs one says
// so in plain sight, and includes this file again, which applies the rules anew without it:
//   #define DOODLIX_FORBIDDEN_EXCEPTION_getenv
//   #include "ui/forbidden_calls.h"
// Hence no #pragma once.

// The standard headers that declare these names, first: their own declarations and inline code are
// read before the macros exist.
#ifndef DOODLIX_FORBIDDEN_HEADERS
#define DOODLIX_FORBIDDEN_HEADERS
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#endif

// A forbidden call, type or object becomes an undeclared name that says where to look.
#ifndef DOODLIX_FORBIDDEN
#define DOODLIX_FORBIDDEN(name) forbidden_##name##_see_ui_forbidden_calls_h
// The fifth argument: what remove(...) becomes, by how many arguments it is given.
#define DOODLIX_FORBIDDEN_PICK_5(a, b, c, d, pick, ...) pick
#endif

// the clock
#undef time
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_time
#define time(...) DOODLIX_FORBIDDEN(time)
#endif
#undef clock
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_clock
#define clock(...) DOODLIX_FORBIDDEN(clock)
#endif
#undef gmtime
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_gmtime
#define gmtime(...) DOODLIX_FORBIDDEN(gmtime)
#endif
#undef localtime
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_localtime
#define localtime(...) DOODLIX_FORBIDDEN(localtime)
#endif
#undef strftime
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_strftime
#define strftime(...) DOODLIX_FORBIDDEN(strftime)
#endif
#undef timespec_get
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_timespec_get
#define timespec_get(...) DOODLIX_FORBIDDEN(timespec_get)
#endif
#undef gettimeofday
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_gettimeofday
#define gettimeofday(...) DOODLIX_FORBIDDEN(gettimeofday)
#endif
#undef clock_gettime
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_clock_gettime
#define clock_gettime(...) DOODLIX_FORBIDDEN(clock_gettime)
#endif
#undef steady_clock
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_steady_clock
#define steady_clock DOODLIX_FORBIDDEN(steady_clock)
#endif
#undef system_clock
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_system_clock
#define system_clock DOODLIX_FORBIDDEN(system_clock)
#endif
#undef high_resolution_clock
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_high_resolution_clock
#define high_resolution_clock DOODLIX_FORBIDDEN(high_resolution_clock)
#endif

// the environment and other programs
#undef getenv
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_getenv
#define getenv(...) DOODLIX_FORBIDDEN(getenv)
#endif
#undef secure_getenv
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_secure_getenv
#define secure_getenv(...) DOODLIX_FORBIDDEN(secure_getenv)
#endif
#undef setenv
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_setenv
#define setenv(...) DOODLIX_FORBIDDEN(setenv)
#endif
#undef putenv
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_putenv
#define putenv(...) DOODLIX_FORBIDDEN(putenv)
#endif
#undef unsetenv
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_unsetenv
#define unsetenv(...) DOODLIX_FORBIDDEN(unsetenv)
#endif
#undef system
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_system
#define system(...) DOODLIX_FORBIDDEN(system)
#endif
#undef popen
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_popen
#define popen(...) DOODLIX_FORBIDDEN(popen)
#endif

// files and the console
#undef fopen
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fopen
#define fopen(...) DOODLIX_FORBIDDEN(fopen)
#endif
#undef freopen
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_freopen
#define freopen(...) DOODLIX_FORBIDDEN(freopen)
#endif
#undef fclose
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fclose
#define fclose(...) DOODLIX_FORBIDDEN(fclose)
#endif
#undef fread
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fread
#define fread(...) DOODLIX_FORBIDDEN(fread)
#endif
#undef fwrite
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fwrite
#define fwrite(...) DOODLIX_FORBIDDEN(fwrite)
#endif
#undef fgets
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fgets
#define fgets(...) DOODLIX_FORBIDDEN(fgets)
#endif
#undef fputs
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fputs
#define fputs(...) DOODLIX_FORBIDDEN(fputs)
#endif
#undef fputc
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fputc
#define fputc(...) DOODLIX_FORBIDDEN(fputc)
#endif
#undef fgetc
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fgetc
#define fgetc(...) DOODLIX_FORBIDDEN(fgetc)
#endif
#undef getchar
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_getchar
#define getchar(...) DOODLIX_FORBIDDEN(getchar)
#endif
#undef putchar
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_putchar
#define putchar(...) DOODLIX_FORBIDDEN(putchar)
#endif
#undef puts
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_puts
#define puts(...) DOODLIX_FORBIDDEN(puts)
#endif
#undef printf
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_printf
#define printf(...) DOODLIX_FORBIDDEN(printf)
#endif
#undef fprintf
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fprintf
#define fprintf(...) DOODLIX_FORBIDDEN(fprintf)
#endif
#undef vprintf
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_vprintf
#define vprintf(...) DOODLIX_FORBIDDEN(vprintf)
#endif
#undef vfprintf
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_vfprintf
#define vfprintf(...) DOODLIX_FORBIDDEN(vfprintf)
#endif
#undef scanf
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_scanf
#define scanf(...) DOODLIX_FORBIDDEN(scanf)
#endif
#undef fscanf
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fscanf
#define fscanf(...) DOODLIX_FORBIDDEN(fscanf)
#endif
#undef perror
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_perror
#define perror(...) DOODLIX_FORBIDDEN(perror)
#endif
#undef rename
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_rename
#define rename(...) DOODLIX_FORBIDDEN(rename)
#endif
#undef tmpfile
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_tmpfile
#define tmpfile(...) DOODLIX_FORBIDDEN(tmpfile)
#endif
#undef cout
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_cout
#define cout DOODLIX_FORBIDDEN(cout)
#endif
#undef cerr
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_cerr
#define cerr DOODLIX_FORBIDDEN(cerr)
#endif
#undef clog
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_clog
#define clog DOODLIX_FORBIDDEN(clog)
#endif
#undef cin
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_cin
#define cin DOODLIX_FORBIDDEN(cin)
#endif
#undef wcout
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_wcout
#define wcout DOODLIX_FORBIDDEN(wcout)
#endif
#undef wcerr
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_wcerr
#define wcerr DOODLIX_FORBIDDEN(wcerr)
#endif
#undef ifstream
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_ifstream
#define ifstream DOODLIX_FORBIDDEN(ifstream)
#endif
#undef ofstream
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_ofstream
#define ofstream DOODLIX_FORBIDDEN(ofstream)
#endif
#undef fstream
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_fstream
#define fstream DOODLIX_FORBIDDEN(fstream)
#endif

// remove(path) deletes a file; the algorithm std::remove(first, last, value) stays.
#undef remove
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_remove
#define remove(...) DOODLIX_FORBIDDEN_PICK_5(__VA_ARGS__, remove, remove, remove, DOODLIX_FORBIDDEN(remove), unused)(__VA_ARGS__)
#endif

// threads
#undef sleep_for
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_sleep_for
#define sleep_for(...) DOODLIX_FORBIDDEN(sleep_for)
#endif
#undef sleep_until
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_sleep_until
#define sleep_until(...) DOODLIX_FORBIDDEN(sleep_until)
#endif
#undef thread
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_thread
#define thread DOODLIX_FORBIDDEN(thread)
#endif
#undef jthread
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_jthread
#define jthread DOODLIX_FORBIDDEN(jthread)
#endif
#undef mutex
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_mutex
#define mutex DOODLIX_FORBIDDEN(mutex)
#endif
#undef atomic
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_atomic
#define atomic DOODLIX_FORBIDDEN(atomic)
#endif
#undef async
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_async
#define async DOODLIX_FORBIDDEN(async)
#endif

// ending the process
#undef exit
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_exit
#define exit(...) DOODLIX_FORBIDDEN(exit)
#endif
#undef quick_exit
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_quick_exit
#define quick_exit(...) DOODLIX_FORBIDDEN(quick_exit)
#endif
#undef _Exit
#ifndef DOODLIX_FORBIDDEN_EXCEPTION__Exit
#define _Exit(...) DOODLIX_FORBIDDEN(_Exit)
#endif
#undef abort
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_abort
#define abort(...) DOODLIX_FORBIDDEN(abort)
#endif
#undef atexit
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_atexit
#define atexit(...) DOODLIX_FORBIDDEN(atexit)
#endif
#undef at_quick_exit
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_at_quick_exit
#define at_quick_exit(...) DOODLIX_FORBIDDEN(at_quick_exit)
#endif

// random numbers
#undef rand
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_rand
#define rand(...) DOODLIX_FORBIDDEN(rand)
#endif
#undef srand
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_srand
#define srand(...) DOODLIX_FORBIDDEN(srand)
#endif
#undef random
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_random
#define random(...) DOODLIX_FORBIDDEN(random)
#endif
#undef srandom
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_srandom
#define srandom(...) DOODLIX_FORBIDDEN(srandom)
#endif
#undef drand48
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_drand48
#define drand48(...) DOODLIX_FORBIDDEN(drand48)
#endif
#undef random_device
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_random_device
#define random_device DOODLIX_FORBIDDEN(random_device)
#endif
#undef mt19937
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_mt19937
#define mt19937 DOODLIX_FORBIDDEN(mt19937)
#endif
#undef mt19937_64
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_mt19937_64
#define mt19937_64 DOODLIX_FORBIDDEN(mt19937_64)
#endif
#undef default_random_engine
#ifndef DOODLIX_FORBIDDEN_EXCEPTION_default_random_engine
#define default_random_engine DOODLIX_FORBIDDEN(default_random_engine)
#endif
