# The plug-in's identity. Hosts remember plug-ins, programs and saved projects by
# these values: never change any of them once released.
set (GLOOMWICK_COMPANY_NAME "Kelvorin")
set (GLOOMWICK_COMPANY_WEBSITE "https://kelvorin.audio")
set (GLOOMWICK_COMPANY_EMAIL "hello@kelvorin.audio")
set (GLOOMWICK_BUNDLE_ID "audio.kelvorin.gloomwick")
set (GLOOMWICK_MANUFACTURER_CODE Kvrn)
set (GLOOMWICK_PLUGIN_CODE Glmw)
set (GLOOMWICK_LV2_URI "https://kelvorin.audio/plugins/gloomwick")
