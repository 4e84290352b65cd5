# Sourced by the scripts that build libcurl from Debian's source: the configure options
# both builds share, a static library without the optional libraries and protocols the
# program and the service never use. Each build adds its own (TLS, HTTP alone).
curl_common_options=(--disable-shared --enable-static --without-zlib --without-brotli
  --without-zstd --without-libpsl --without-libidn2 --without-nghttp2 --without-librtmp
  --without-libssh2 --disable-ldap --disable-ldaps --disable-rtsp --disable-dict
  --disable-telnet --disable-tftp --disable-pop3 --disable-imap --disable-smb --disable-smtp
  --disable-gopher --disable-mqtt --disable-manual --disable-ntlm-wb)
