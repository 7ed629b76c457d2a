# The service's accounts: those of its sysusers file, whose lines follow.
sysusers_file=/usr/lib/sysusers.d/quarn-discovery.conf
sysusers_lines() {
  grep -v '^[[:space:]]*\(#\|$\)' <<'END'
#SYSUSERS#
END
}

# A command in the root being set up.
in_root() {
  if [ -n "${DPKG_ROOT:-}" ]; then chroot "$DPKG_ROOT" "$@"; else "$@"; fi
}

# The file's fields for a user line ($@): its comment, home and shell as
# systemd-sysusers gives them.
user_fields() {
  comment=${4:--}; home=${5:--}; shell=${6:--}
  [ "$comment" = - ] && comment=""
  [ "$home" = - ] && home=/
  [ "$shell" = - ] && shell=/usr/sbin/nologin
  return 0
}

# Through adduser: each group; the user with a group of its own name, the
# file's home (not made) and shell; the user's other groups.
accounts_through_adduser() {
  sysusers_lines | while read -r line; do
    eval "set -- $line"
    kind=$1 name=$2
    case "$kind" in
      g)
        in_root getent group "$name" >/dev/null || in_root addgroup --system --quiet "$name"
        ;;
      u)
        user_fields "$@"
        in_root getent group "$name" >/dev/null || in_root addgroup --system --quiet "$name"
        if ! in_root getent passwd "$name" >/dev/null; then
          in_root adduser --system --quiet --ingroup "$name" --home "$home" --no-create-home \
            --shell "$shell" "$name"
          # adduser's own comment would end in ",,,".
          in_root usermod --comment "$comment" "$name"
        fi
        ;;
      m)
        # The group's own members: a primary group does not count.
        in_root getent group "$3" | cut -d: -f4 | tr ',' '\n' | grep -qx "$name" ||
          in_root adduser --quiet "$name" "$3"
        ;;
    esac
  done
}

# The accounts, through systemd-sysusers, else adduser, which makes the very
# accounts of the file; none while neither is installed yet.
make_accounts() {
  if command -v systemd-sysusers >/dev/null 2>&1; then
    sysusers_lines | systemd-sysusers ${DPKG_ROOT:+--root="$DPKG_ROOT"} --replace="$sysusers_file" -
  elif command -v adduser >/dev/null 2>&1; then
    accounts_through_adduser
  fi
}

# A user made otherwise before (by an earlier packaging: another primary
# group, home, comment or shell) takes the shape the file gives a new one.
# After make_accounts, which made the group of the user's name.
shape_accounts() {
  sysusers_lines | while read -r line; do
    eval "set -- $line"
    [ "$1" = u ] || continue
    name=$2
    user_fields "$@"
    entry=$(in_root getent passwd "$name") || continue
    if [ "$(in_root id -gn "$name")" != "$name" ]; then
      in_root usermod --gid "$name" "$name"
    fi
    [ "$(echo "$entry" | cut -d: -f5)" = "$comment" ] || in_root usermod --comment "$comment" "$name"
    # usermod gives no other home to a user whose processes run (status 8),
    # as the service's may through an upgrade: the next configure gives it.
    [ "$(echo "$entry" | cut -d: -f6)" = "$home" ] || in_root usermod --home "$home" "$name" || {
      [ $? -eq 8 ]
      echo "quarn-discovery: $name runs processes: its home becomes $home at the next configure" >&2
    }
    [ "$(echo "$entry" | cut -d: -f7)" = "$shell" ] || in_root usermod --shell "$shell" "$name"
  done
}
