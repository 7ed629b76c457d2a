# Generates code from the service's interface file with Qt's qdbusxml2cpp and
# GLib's gdbus-codegen, as outside clients do, and checks that both accept it
# and give every member, signal and property of the file.
#   cmake -DXML=... -DQDBUSXML2CPP=... -DGDBUS_CODEGEN=... -DOUT=... -P check_generators.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

execute_process(COMMAND ${QDBUSXML2CPP} -N -p ${OUT}/proxy -i service/dbus/bus_types.h ${XML}
                RESULT_VARIABLE qt_result ERROR_VARIABLE qt_error)
if(NOT qt_result EQUAL 0 OR NOT qt_error STREQUAL "")
  message(FATAL_ERROR "qdbusxml2cpp refused the proxy (${qt_result}): ${qt_error}")
endif()
execute_process(COMMAND ${QDBUSXML2CPP} -N -a ${OUT}/adaptor -i service/dbus/bus_types.h ${XML}
                RESULT_VARIABLE qt_result ERROR_VARIABLE qt_error)
if(NOT qt_result EQUAL 0 OR NOT qt_error STREQUAL "")
  message(FATAL_ERROR "qdbusxml2cpp refused the adaptor (${qt_result}): ${qt_error}")
endif()
execute_process(COMMAND ${GDBUS_CODEGEN} --interface-prefix org.quarn. --c-namespace Qrn --generate-c-code ${OUT}/glib
                        ${XML}
                RESULT_VARIABLE glib_result ERROR_VARIABLE glib_error)
if(NOT glib_result EQUAL 0 OR glib_error MATCHES "[Ww]arning")
  message(FATAL_ERROR "gdbus-codegen refused it (${glib_result}): ${glib_error}")
endif()

file(READ ${OUT}/proxy.h qt_proxy)
file(READ ${OUT}/adaptor.h qt_adaptor)
file(READ ${OUT}/glib.h glib)
# What each generator makes of the file's typed members: Qt's proxy with the
# annotated types, GLib's with its own names.
set(expected_qt
    "QDBusPendingReply<QList<qrn::bus::DeviceEntry> > ListDevices()"
    "QDBusPendingReply<QDBusObjectPath> AddServiceType(const QString &service_type)"
    "QDBusPendingReply<> Ping(const QString &service_type, const QString &name, uint timeout_ms)"
    "void DeviceChanged(const QDBusObjectPath &device, const QString &service_type, const QString &name, const QString &domain, const QList<qrn::bus::AddressItem> &addresses, const QMap<QString,QByteArray> &txt)"
    "inline QList<qrn::bus::AddressItem> addresses() const"
    "inline QMap<QString,QByteArray> txt() const"
    "inline uchar qCBBitrate() const")
foreach(text IN LISTS expected_qt)
  string(FIND "${qt_proxy}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "qdbusxml2cpp's proxy lacks: ${text}")
  endif()
endforeach()
foreach(text "void Free()" "QList<qrn::bus::DeviceEntry> ListDevices()")
  string(FIND "${qt_adaptor}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "qdbusxml2cpp's adaptor lacks: ${text}")
  endif()
endforeach()
set(expected_glib
    "qrn_discovery2_call_list_devices_sync"
    "qrn_discovery2_call_add_service_type_sync"
    "qrn_discovery2_browser_call_free_sync"
    "qrn_discovery2_get_qcbbitrate"
    "qrn_discovery2_device_get_txt"
    "qrn_discovery2_device_get_addresses")
foreach(text IN LISTS expected_glib)
  string(FIND "${glib}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "gdbus-codegen's code lacks: ${text}")
  endif()
endforeach()
message(STATUS "qdbusxml2cpp and gdbus-codegen accept ${XML}")
