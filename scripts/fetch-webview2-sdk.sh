#!/usr/bin/env bash
# Fetches the WebView2 SDK (NuGet package Microsoft.Web.WebView2, pinned below) with the dotnet CLI:
# a throw-away project restored into build/webview2-sdk/<version>. Prints nothing else on success
# but the package folder on the last line. A restored version is reused, and a copy outside the work
# tree outlives fresh clones on the same machine. Exit status 2 when dotnet is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
VERSION=${GLYPHERY_WEBVIEW2_VERSION:-1.0.4314.35}
SDK=$ROOT/build/webview2-sdk/$VERSION
PACKAGE=$SDK/package
CACHE=${GLYPHERY_WEBVIEW2_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/glyphery/webview2-sdk-$VERSION}

complete() { [[ -f $1/build/native/include/WebView2.h && -f $1/build/native/x64/WebView2Loader.dll ]]; }

if complete "$PACKAGE"; then
  echo "$PACKAGE"
  exit 0
fi
if complete "$CACHE"; then
  mkdir -p "$PACKAGE" && cp -a "$CACHE/." "$PACKAGE/"
  echo "webview2-sdk: restored $VERSION from $CACHE" >&2
  echo "$PACKAGE"
  exit 0
fi
command -v dotnet >/dev/null || exit 2

work=$SDK/restore
rm -rf "$work" && mkdir -p "$work"
# The package carries only native files and props; any target framework restores it.
cat > "$work/fetch.csproj" <<EOF
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFramework>netstandard2.0</TargetFramework>
  </PropertyGroup>
  <ItemGroup>
    <PackageReference Include="Microsoft.Web.WebView2" Version="$VERSION" />
  </ItemGroup>
</Project>
EOF
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
echo "webview2-sdk: restoring Microsoft.Web.WebView2 $VERSION with dotnet" >&2
dotnet restore "$work/fetch.csproj" --packages "$work/packages" >&2
restored=$work/packages/microsoft.web.webview2/$VERSION
complete "$restored" || { echo "webview2-sdk: the restore did not give $restored/build/native" >&2; exit 1; }
rm -rf "$PACKAGE" && cp -a "$restored" "$PACKAGE"
rm -rf "$work"
mkdir -p "$CACHE" && cp -a "$PACKAGE/." "$CACHE/"
echo "$PACKAGE"
