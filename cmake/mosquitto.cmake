# The logger's MQTT part needs libmosquitto (Debian: libmosquitto-dev). Without it the logger
# builds with CSV output only; under CI=true a missing library stops the configuration instead.
# Sets QTM614_HAVE_MQTT and the imported target PkgConfig::MOSQUITTO.
option(QTM614_MQTT "Build the logger's MQTT output (needs libmosquitto)" ON)
set(QTM614_HAVE_MQTT OFF)
if(QTM614_MQTT AND NOT WIN32)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(MOSQUITTO IMPORTED_TARGET libmosquitto>=2.0)
  endif()
  if(MOSQUITTO_FOUND)
    set(QTM614_HAVE_MQTT ON)
  elseif("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "libmosquitto 2.0 or later was not found (Debian: libmosquitto-dev); "
                        "CI builds the logger with MQTT")
  else()
    message(WARNING "libmosquitto 2.0 or later was not found (Debian: libmosquitto-dev): "
                    "the logger is built WITHOUT MQTT output, and its MQTT tests are skipped")
  endif()
endif()
