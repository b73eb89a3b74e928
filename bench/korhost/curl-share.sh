#!/bin/sh
# The network work of one share done by curl: the CAS form GET and POST (which follows the redirect
# to the community's ticket check), the service check, the token, the extensions and the same
# multipart upload. With "later", what a later share of a korhost process sends, on the session of
# an earlier login (JAR): no CAS form, but the service check, the token, the extensions and the
# upload, since the module's upload makes a client of its own for each share (TOKEN_FILE is
# written again).
#   bench/korhost/curl-share.sh full|later CAS_URL COMMUNITY_URL USER PASSWORD FILE JAR TOKEN_FILE
# Exit status 0 only when the server created the item.
set -eu
mode=$1 cas=$2 community=$3 user=$4 password=$5 file=$6 jar=$7 token_file=$8
service="${community}api/passport/login"

if [ "$mode" = full ]; then
  : >"$jar"
  form=$(curl -s -f -c "$jar" -b "$jar" "${cas}cas/login?service=$service")
  action=$(printf '%s' "$form" | sed -n 's/.*<form[^>]*action="\([^"]*\)".*/\1/p' | head -n 1 | sed 's/&amp;/\&/g')
  # Every hidden field of the form, as the host submits them.
  set --
  for pair in $(printf '%s' "$form" | sed -n 's/.*<input type="hidden" name="\([^"]*\)" value="\([^"]*\)".*/\1=\2/p'); do
    set -- "$@" --data-urlencode "$pair"
  done
  curl -s -f -L -o /dev/null -c "$jar" -b "$jar" --data-urlencode "username=$user" --data-urlencode "password=$password" \
    "$@" "${cas%/}$action"
fi
curl -s -f -o /dev/null -c "$jar" -b "$jar" "$service"
curl -s -f -o /dev/null -D - -b "$jar" "${community}api/index/tk" | tr -d '\r' | sed -n 's/^[Xx]-[Qq][Oo][Ll][Oo]: //p' >"$token_file"
curl -s -f -o /dev/null -b "$jar" -H "X_QOLO: $(cat "$token_file")" "${community}api/media/getsupportedfileextensionspertype"
answer=$(curl -s -f -b "$jar" -H "X_QOLO: $(cat "$token_file")" -H "Cache-Control: no-cache" -H "Accept: application/json" \
  -F community_id=1001 -F category_id=0 -F published=0 -F id_media_panel=1 -F "title=City bicycle" \
  -F "description=Complete city bicycle, 28 inch wheels" -F download_original_file=1 -F is_illustration=false \
  -F "userFile=@$file" "${community}api/media/addmedia/include_documents/true")
case $answer in *id_media*) ;; *) echo "curl-share: the upload created nothing: $answer" >&2; exit 1 ;; esac
