// Preloaded, after the sanitizer's runtime, into the project's own programs that tests
// start in sanitizer builds. At exit a toolkit unloads its plugins, and with them any
// library nothing else holds; LeakSanitizer runs after that, so a block that only the
// unloaded library still pointed to counts as leaked, with a frame that names no module
// and so matches no suppression. Keeping every library to the end keeps the frames named.
extern "C" int dlclose(void*) {
  return 0;
}
