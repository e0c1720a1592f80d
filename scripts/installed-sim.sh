# Sourced by the install checks: an installed simulator with a one-time administrator "ci",
# and the example host programs run against it.
#   start_installed_sim SIM PROFILE WORK   starts SIM on a loopback port with PROFILE plus the
#                                          account; sets sim_pid, port and password
#   run_examples PROGRAM...                each opens the console, which closes after 3 s
#   stop_installed_sim
start_installed_sim()
{
  local sim=$1 profile=$2 dir=$3
  password=$(head -c 12 /dev/urandom | base64)
  local account
  account=$(printf '%s\n' "$password" | "$sim" --make-account ci --admin)
  jq --argjson a "$account" '.accounts = [$a]' "$profile" >"$dir/profile.json"
  # The log exists before the child starts: the shell that opens it for the child may not have
  # run yet when the loop below first reads it.
  : >"$dir/sim.log"
  "$sim" --profile "$dir/profile.json" --listen 127.0.0.1:0 >>"$dir/sim.log" 2>&1 &
  sim_pid=$!
  port=""
  # Until the simulator says where it listens or has ended; up to two minutes on a loaded machine.
  local end=$((SECONDS + 120))
  while [ -z "$port" ] && [ "$SECONDS" -lt "$end" ]; do
    port=$(sed -n 's/^orv-recorder-sim listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/sim.log")
    [ -n "$port" ] && break
    kill -0 "$sim_pid" 2>/dev/null || { cat "$dir/sim.log"; sim_pid=""; fail "the installed simulator ended before it listened"; }
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$dir/sim.log"; fail "the installed simulator did not start within two minutes"; }
}

run_examples()
{
  local program out
  for program in "$@"; do
    out=$(ORV_PASSWORD=$password "$program" 127.0.0.1 "$port" ci --open --close-after 3000 2>"$work/example-run.log") \
      || { cat "$work/example-run.log"; fail "$program exited with an error"; }
    [ "$out" = "console closed, Init returned true" ] || fail "$program printed: $out"
  done
}

stop_installed_sim()
{
  kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=""
}
