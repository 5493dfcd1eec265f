# Third-party libraries of the core, gathered in one interface target.
add_library(lattica_deps INTERFACE)
