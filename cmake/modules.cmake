# The folders of src/ in building order, each with the folders it links.
pelora_module(base ${CMAKE_DL_LIBS})
pelora_module(platform base PNG::PNG)
pelora_module(console platform base)
pelora_module(menu console platform base)
pelora_module(model base)
find_path(CHOLMOD_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse REQUIRED)
find_library(CHOLMOD_LIBRARY cholmod REQUIRED)
# The distributed solver: Debian's MUMPS built with PT-Scotch, over OpenMPI.
find_package(MPI REQUIRED COMPONENTS C)
find_path(MUMPS_INCLUDE_DIR dmumps_c.h REQUIRED)
find_library(DMUMPS_LIBRARY dmumps_ptscotch REQUIRED)
find_library(MUMPS_COMMON_LIBRARY mumps_common_ptscotch REQUIRED)
# The factorisation's dense kernels: Debian's LAPACK and BLAS (OpenBLAS
# through the alternatives of libopenblas-dev); METIS directly, for nested
# dissection on several threads (CHOLMOD links it too).
find_package(LAPACK REQUIRED)
find_path(METIS_INCLUDE_DIR metis.h REQUIRED)
find_library(METIS_LIBRARY metis REQUIRED)
pelora_module(analysis model base ${CHOLMOD_LIBRARY} ${LAPACK_LIBRARIES} ${METIS_LIBRARY})
target_include_directories(analysis PRIVATE ${CHOLMOD_INCLUDE_DIR} ${METIS_INCLUDE_DIR})
pelora_module(files model base)
pelora_module(picture console platform base)
pelora_module(drawing picture platform base)
pelora_module(import drawing picture platform base)
pelora_module(view drawing picture menu console platform base)
pelora_module(display view drawing picture model menu console platform base)
pelora_module(export picture files platform base)
pelora_module(editor display view drawing picture model menu console platform base)
# The commands above the data code: questions, dialogs and the file menu.
pelora_commands(import import console platform base)
pelora_commands(export export view picture files menu console platform base)
pelora_commands(files import_commands export_commands files import export display drawing view
                picture model menu console platform base)
pelora_module(shell files_commands editor display export view import drawing picture files analysis
              model menu console platform base)

# The program itself: src/shell/main.cpp is the only file built outside a library.
add_executable(pelora ${CMAKE_SOURCE_DIR}/src/shell/main.cpp)
target_link_libraries(pelora PRIVATE shell)

# The modules loaded when first used: the window, printing, MUMPS.
pelora_loaded_module(pelora_sdl platform/sdl/sdl_window.cpp PkgConfig::SDL2)
# The window module reaches the program only through the functions it is
# handed when loaded (platform::WindowImports): a direct call fails its link.
# The fuzz build's sanitizer runtime lives in the programs, so it is spared.
if(NOT PELORA_FUZZ)
  target_link_options(pelora_sdl PRIVATE -Wl,--no-undefined)
endif()
pelora_loaded_module(pelora_print export/print_device.cpp PkgConfig::CAIRO ${PELORA_CUPS})
pelora_loaded_module(pelora_mumps analysis/mumps.cpp ${DMUMPS_LIBRARY} ${MUMPS_COMMON_LIBRARY}
                     MPI::MPI_C)
target_include_directories(pelora_mumps PRIVATE ${MUMPS_INCLUDE_DIR})
# The C interface of MPI only: OpenMPI's mpi.h would pull in its old C++ bindings.
target_compile_definitions(pelora_mumps PRIVATE OMPI_SKIP_MPICXX MPICH_SKIP_MPICXX)
add_dependencies(pelora pelora_sdl pelora_print pelora_mumps)

if(PELORA_FUZZ)
  add_subdirectory(fuzz)
  return()
endif()

pelora_tests(base base)
pelora_tests(platform platform)
pelora_tests(console console)
pelora_tests(menu menu)
pelora_tests(model model)
pelora_tests(analysis analysis)
# The factorisation's tests set it against CHOLMOD's own.
target_include_directories(test_analysis PRIVATE ${CHOLMOD_INCLUDE_DIR})
pelora_tests(files files files_commands)
pelora_tests(picture picture)
pelora_tests(drawing drawing)
pelora_tests(import import import_commands)
pelora_tests(view view)
pelora_tests(display display)
pelora_tests(export export export_commands display drawing import)
pelora_tests(editor editor)
pelora_tests(shell shell)
pelora_tests(e2e base PNG::PNG)
if(TARGET test_e2e)
  add_dependencies(test_e2e pelora)
  target_compile_definitions(test_e2e PRIVATE PELORA_BINARY="$<TARGET_FILE:pelora>")
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
