#!/bin/bash
# Start-up time of the desktop program to its main window, and its idle CPU, under Xvfb.
# Needs Xvfb and xdotool. The caution box waits for the user, so its time on screen is left out:
# reported is (start -> caution shown) + (caution dismissed -> main window shown).
prog=${1:?usage: bench/frame_startup.sh path/to/pneumalink}
disp=:77
work=$(mktemp -d)
rm -rf $work/fb && mkdir -p $work/fb
Xvfb $disp -screen 0 1280x1024x24 -fbdir $work/fb -nolisten tcp >/dev/null 2>&1 &
xpid=$!
export DISPLAY=$disp
sleep 1
mkdir -p $work/run && cd $work/run && cp -f "$(dirname "$prog")/Lang_dll.DLL" . 2>/dev/null
now() { date +%s.%N; }
t0=$(now)
"$prog" -TESTSIO >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --name '^Pneumalink Software$' >/dev/null 2>&1; do sleep 0.002; done
t1=$(now)
box=$(xdotool search --onlyvisible --name '^Pneumalink Software$' | head -1)
tk=$(now)
xdotool windowfocus --sync "$box" key Return
until xdotool search --onlyvisible --name 'TESTMODE' >/dev/null 2>&1; do sleep 0.002; done
t2=$(now)
echo "first window (caution) after start: $(echo "$t1 - $t0" | bc) s"
echo "main window after caution dismissed: $(echo "$t2 - $tk" | bc) s"
echo "start-up less the time the caution box is up: $(echo "($t1 - $t0) + ($t2 - $tk)" | bc) s"
sleep 2
read -r u1 s1 < <(awk '{print $14, $15}' /proc/$pid/stat)
sleep 10
read -r u2 s2 < <(awk '{print $14, $15}' /proc/$pid/stat)
hz=$(getconf CLK_TCK)
echo "idle CPU over 10 s: $(echo "scale=3; 100 * (($u2 + $s2) - ($u1 + $s1)) / (10 * $hz)" | bc) % of a core"
kill $pid; wait $pid 2>/dev/null
kill $xpid; wait $xpid 2>/dev/null
rm -rf "$work"
