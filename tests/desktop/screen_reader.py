# SPDX-License-Identifier: MIT
"""Orca, Debian's screen reader, listening on the private desktop of
desktop_session.sh, for a test to read back what it said. It runs in Chinese
with Orca's default settings, kept in a folder of its own, and speaks through
speech-dispatcher's dummy output module into ALSA's null device, so nothing is
heard. Every utterance goes to Orca's debug log as a SPEECH OUTPUT line.

Orca is started through its own modules, the way /usr/bin/orca starts it,
except for two things that launcher does: it refuses to start while another
Orca of the same user runs (or kills it, with --replace), be that another
test's or the one a blind developer is listening to, and it writes its debug
log in blocks, so the last lines would only appear when Orca ends.

    with ScreenReader() as orca:
        ...
        orca.utterances()

Run as a script, it is that launcher: screen_reader.py PREFS_FOLDER LOG_FILE.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile

from desktop_program import Stops, end_process, wait_for

LOCALE = "zh_CN.UTF-8"

SPEECH_DISPATCHER_SETTINGS = """\
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "alsa"
AudioALSADevice "null"
Timeout 2
"""

# A SPEECH OUTPUT line ends with the voice, which begins with "{".
SPOKEN = re.compile(r" - SPEECH OUTPUT: '(.*)' ?\{")
LISTENING = "ORCA: Starting ATSPI registry."
SPEECH_SERVER = "SPEECH: Using speech server factory: speechdispatcherfactory"


def _chinese_locale(folder):
    """Environment for a program to run in the Chinese locale. Where the
    system has not generated that locale, compiles it into the folder from the
    sources of Debian's locales package, leaving the system as it is."""
    installed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    environment = {"LANG": LOCALE, "LC_ALL": LOCALE, "LANGUAGE": "zh_CN"}
    if "zh_CN.utf8" in installed:
        return environment
    locales = os.path.join(folder, "locales")
    os.makedirs(locales)
    subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", os.path.join(locales, LOCALE)],
                   capture_output=True)
    if not os.path.exists(os.path.join(locales, LOCALE, "LC_CTYPE")):
        raise AssertionError(f"could not compile the {LOCALE} locale with localedef (is Debian's locales installed?)")
    return dict(environment, LOCPATH=locales)


class ScreenReader(Stops):
    """Orca on the caller's desktop and accessibility bus, as a context
    manager that stops it, and the speech-dispatcher it started, on leaving."""

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="orca-")
        folder = self._folder.name
        self.log = os.path.join(folder, "orca.log")
        prefs = os.path.join(folder, "prefs")
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "speech-dispatcher"))
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as settings:
            settings.write(SPEECH_DISPATCHER_SETTINGS)
        environment = dict(os.environ, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(folder, "data"),
                           XDG_CACHE_HOME=os.path.join(folder, "cache"), **_chinese_locale(folder))
        self._runtime = environment["XDG_RUNTIME_DIR"]
        self._errors = open(os.path.join(folder, "orca.stderr"), "w+")
        self.process = subprocess.Popen([sys.executable, "-B", __file__, prefs, self.log],
                                        env=environment, stdout=self._errors, stderr=self._errors)
        try:
            wait_for("Orca to listen on the accessibility bus", self._listening, timeout=30)
        except BaseException:
            self.stop()
            raise

    def _log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def _listening(self):
        if self.process.poll() is not None:
            self._errors.seek(0)
            raise AssertionError(f"Orca ended with status {self.process.returncode}:\n{self._errors.read()[-2000:]}")
        text = self._log_text()
        if LISTENING not in text:
            return False
        if SPEECH_SERVER not in text:
            raise AssertionError("Orca started without speech-dispatcher; its log:\n" + text[-3000:])
        return True

    def utterances(self):
        """Everything Orca has said so far, in order."""
        return [match.group(1) for match in map(SPOKEN.search, self._log_text().splitlines()) if match]

    def stop(self):
        if self._errors.closed:
            return
        end_process(self.process, timeout=10)
        self._stop_speech_dispatcher()
        self._errors.close()
        self._folder.cleanup()

    def _stop_speech_dispatcher(self):
        # Orca's speech client started it; it would end a moment after its
        # last client, but the test ends now. Its pid file is in the runtime
        # folder of this desktop, which no other session shares.
        pid_file = os.path.join(self._runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid_file) as file:
                pid = int(file.read().split()[0])
            os.kill(pid, signal.SIGTERM)
        except (FileNotFoundError, ProcessLookupError, ValueError, IndexError):
            return
        wait_for(f"speech-dispatcher ({pid}) to end", lambda: _ended(pid), timeout=10)



def _ended(pid):
    """Whether the process is gone or only waits to be reaped."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def _run_orca(prefs, log):
    from orca import debug
    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w", buffering=1, encoding="utf-8")

    from orca import orca
    manager = orca.getSettingsManager()
    manager.activate(prefs, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(_run_orca(*sys.argv[1:3]))
