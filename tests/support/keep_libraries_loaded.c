/* Preloaded into the AddressSanitizer runs (scripts/sanitize): dlclose keeps every library
   mapped. SDL, libglvnd and Mesa unload their GL and window-system libraries at exit, before the
   leak checker runs; what those libraries' globals still point to then looks leaked, and the
   frames that allocated it can no longer be named ("<unknown module>"), so no suppression could
   tell a driver's memory from ours. Kept loaded, that memory is reachable and not reported. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
