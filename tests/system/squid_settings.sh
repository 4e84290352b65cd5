# Sourced by the tests that run squid: the settings every test proxy shares (its
# files in DIR, a log line naming the user and the status, nothing cached, a stop at
# once, names resolved on loopback alone).
#   squid_common_settings DIR   prints them, for the test's squid.conf
squid_common_settings() {
  cat <<CONF
pid_filename $1/squid.pid
cache_log $1/cache.log
logformat velmaro %rm %ru %>Hs %un [%>h]
access_log stdio:$1/access.log velmaro
cache deny all
coredump_dir $1
shutdown_lifetime 0 seconds
dns_nameservers 127.0.0.1
CONF
}
