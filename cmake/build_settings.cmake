# Settings of the build: addresses and keys that differ per release channel live here,
# never as literals in the code. Override with -D on the cmake command line.
set(TIRVA_BACKEND_PRODUCTION_HOST "api.tirva.app" CACHE STRING "Host of the production backend")
set(TIRVA_BACKEND_STAGING_HOST "staging-api.tirva.app" CACHE STRING "Host of the staging backend")
set(TIRVA_BACKEND_DEV_HOST "dev-api.tirva.app" CACHE STRING "Host of the development backend")
set(TIRVA_LOCAL_BACKEND_PORT "8000" CACHE STRING "Port of the local backend")
# Where crash reports go; empty turns crash reporting off (development builds, tests).
set(TIRVA_CRASH_REPORT_DSN "" CACHE STRING "DSN of the crash-report project")
