# Placeholder until the asset packer lands: an empty library so the tree configures.
add_library(velinto_embedded_assets INTERFACE)
