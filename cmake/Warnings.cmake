# Warnings on for every target of the project; a missing field in a text set is an error,
# so a forgotten translation does not build.
add_compile_options(-Wall -Wextra -Werror=missing-field-initializers)
