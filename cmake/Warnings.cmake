# Warnings on for every target of the project; a missing field in a text set is an error,
# so a forgotten translation does not build. CI turns every warning into an error.
add_compile_options(-Wall -Wextra -Wshadow -Wpedantic -Wsuggest-override -Wold-style-cast
                    -Wnon-virtual-dtor -Werror=missing-field-initializers)
if(QOR_WERROR)
  add_compile_options(-Werror)
endif()
