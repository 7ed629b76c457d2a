# A running firewalld reads service definitions only as it starts or
# reloads: it reloads when it does not know the package's yet (asked of its
# list, as asking of an unknown service logs an error).
firewalld_learn_service() {
  if command -v firewall-cmd >/dev/null 2>&1 && firewall-cmd --state >/dev/null 2>&1 &&
    ! firewall-cmd --get-services | tr ' ' '\n' | grep -qx "$1"; then
    firewall-cmd --reload >/dev/null || true
  fi
}

# The zones whose services include the firewalld service ($1), by the
# listing of a firewalld command ($2 ...).
firewalld_zones_with() {
  name=$1
  shift
  "$@" --list-all-zones 2>/dev/null |
    awk -v name="$name" '/^[^ \t]/ { zone = $1 } /^[ \t]+services:/ { for (i = 2; i <= NF; i++) if ($i == name) print zone }'
}

# firewalld will not load a zone that names a service without a definition
# (it falls back to its stock settings, dropping the administrator's): the
# package's service leaves every zone before its definition goes, in the
# running firewall and the permanent settings, or in the settings alone
# while firewalld is stopped. A zone it cannot leave stops the removal.
firewalld_forget_service() {
  if command -v firewall-cmd >/dev/null 2>&1 && firewall-cmd --state >/dev/null 2>&1; then
    for zone in $(firewalld_zones_with "$1" firewall-cmd); do
      firewall-cmd --zone="$zone" --remove-service="$1" >/dev/null
    done
    for zone in $(firewalld_zones_with "$1" firewall-cmd --permanent); do
      firewall-cmd --permanent --zone="$zone" --remove-service="$1" >/dev/null
    done
  elif command -v firewall-offline-cmd >/dev/null 2>&1; then
    for zone in $(firewalld_zones_with "$1" firewall-offline-cmd); do
      firewall-offline-cmd --zone="$zone" --remove-service-from-zone="$1" >/dev/null
    done
  fi
}
