#!/usr/bin/env bash
# Installs the build tools Ostrel needs when they are missing (Debian, apt-get).
set -euo pipefail
missing=()
need() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need cmake cmake
need g++ g++
need make make
need flex flex
need bison bison
need python3 python3
# Test-only: the fuzz configuration (libFuzzer comes with clang).
need clang++ clang
# Test-only: the independent evaluation the SQL front-end is compared with.
need sqlite3 sqlite3
# Test-only: the reference solver random programs are compared with.
need clingo gringo
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing build tools: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y "${missing[@]}" >/dev/null 2>&1 || {
    $sudo apt-get update >/dev/null
    $sudo apt-get install -y "${missing[@]}"
  }
fi
