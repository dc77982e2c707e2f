// Under the address sanitizer, what Qt's web engine does inside its own libraries is not
// this program's fault: it frees some objects through a base of another size, and keeps
// objects (its own and those of libudev and fontconfig, which it loads) to the end of
// the process; on an X server, Qt's platform plugin keeps a D-Bus buffer to the end as
// well, with two blocks the sanitizer's own runtime allocated for it. The checks stay
// on for everything else.

#if defined(__SANITIZE_ADDRESS__)

extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libudev.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libubsan.so\n";
}

#endif
