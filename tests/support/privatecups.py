#!/usr/bin/env python3
"""A print scheduler of the tests' own, never the machine's.

It runs the system's cupsd with a configuration, spool, cache, logs and a
domain socket all in one folder, and is reached through CUPS_SERVER (that
socket). It has two queues on the PDF-writing backend (cups-pdf): "cwpdf",
the default, and "cwsecond".

cups-pdf reads its configuration from /etc/cups only. So that its output
lands in the folder and the machine's own configuration is left alone, the
scheduler runs its backends from a folder of its own whose cups-pdf is a
wrapper: in a mount namespace of its own it lays the folder's etc over
/etc/cups and runs the real backend there. cups-pdf runs as root, so the
scheduler can only be started by root (as CI runs); `available()` says
why not otherwise, and the tests that need it skip.

As a program: `privatecups.py start FOLDER` starts it and prints the
socket; `privatecups.py fine FOLDER` adds the 1,200 dpi queue to it and
prints the queue's name; `privatecups.py add FOLDER NAME [DESCRIPTION
[lpadmin option...]]` adds a PDF queue (`-o PageSize=A5` an A5 one);
`privatecups.py margins FOLDER NAME LEFT TOP RIGHT BOTTOM` adds a PDF
queue whose printer cannot print that many millimetres along each edge;
`privatecups.py paper FOLDER NAME PAPER` adds a PDF queue that offers
that one paper (A5) and no size of the user's;
`privatecups.py halt FOLDER` stops it and `privatecups.py resume FOLDER`
starts it again on the queues it had, as a restart of the print system
does; `privatecups.py stop FOLDER` stops it.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import loadscale

CUPSD = "/usr/sbin/cupsd"
REAL_BACKEND = "/usr/lib/cups/backend/cups-pdf"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
SYSTEM_SERVER_BIN = "/usr/lib/cups"
QUEUES = ("cwpdf", "cwsecond")
# A queue added on request (`add_fine_queue`) whose PPD lays pages out at
# 1,200 dpi, as office laser printers do.
FINE_QUEUE = "cwfine"


def available():
    """None when a private scheduler can run here, else the reason."""
    for path in (CUPSD, REAL_BACKEND, PPD, "/usr/sbin/lpadmin", "/usr/bin/unshare"):
        if not os.path.exists(path):
            return "no %s (scripts/install-deps.sh installs it)" % path
    if os.geteuid() != 0:
        return "the PDF queue's backend runs as root only"
    # The backend's wrapper needs a mount namespace of its own.
    probe = subprocess.run(["/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                            "mount --bind /etc/cups /etc/cups"], capture_output=True, text=True)
    if probe.returncode != 0:
        return "no mount namespace for the PDF queue's backend: " + probe.stderr.strip()
    return None


class PrivateCups:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.socket = os.path.join(self.folder, "cups.sock")
        self.out = os.path.join(self.folder, "out")
        self.proc = None

    def env(self):
        env = dict(os.environ)
        env["CUPS_SERVER"] = self.socket
        env.pop("LPDEST", None)
        env.pop("PRINTER", None)
        return env

    def _write(self, name, text, mode=0o644):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)
        return path

    def _configure(self):
        f = self.folder
        for sub in ("etc", "spool", "spool/tmp", "cache", "state", "log", "out", "pdfspool", "bin"):
            os.makedirs(os.path.join(f, sub), exist_ok=True)
        os.chmod(os.path.join(f, "spool"), 0o755)
        os.chmod(os.path.join(f, "spool/tmp"), 0o1777)
        os.chmod(os.path.join(f, "out"), 0o777)
        # The system's filters and helpers, with a backend folder of our own.
        for entry in os.listdir(SYSTEM_SERVER_BIN):
            target = os.path.join(f, "bin", entry)
            if entry != "backend" and not os.path.lexists(target):
                os.symlink(os.path.join(SYSTEM_SERVER_BIN, entry), target)
        os.makedirs(os.path.join(f, "bin/backend"), exist_ok=True)
        self._write("etc/cups-pdf.conf",
                    "Out %s\nAnonDirName %s\nSpool %s\nLog %s\nGrp root\nLabel 2\nLogType 3\n"
                    % (self.out, self.out, os.path.join(f, "pdfspool"), os.path.join(f, "log")))
        self._write("bin/backend/cups-pdf",
                    "#!/bin/sh\n"
                    "# cups-pdf with this folder's configuration laid over /etc/cups.\n"
                    "exec /usr/bin/unshare -m --propagation private /bin/sh -c "
                    "'mount --bind \"$0\" /etc/cups && exec %s \"$@\"' %s \"$@\"\n"
                    % (REAL_BACKEND, os.path.join(f, "etc")), 0o700)
        self._write("etc/cups-files.conf", "\n".join([
            "ServerRoot " + os.path.join(f, "etc"),
            "ServerBin " + os.path.join(f, "bin"),
            "DataDir /usr/share/cups",
            "RequestRoot " + os.path.join(f, "spool"),
            "TempDir " + os.path.join(f, "spool/tmp"),
            "CacheDir " + os.path.join(f, "cache"),
            "StateDir " + os.path.join(f, "state"),
            "AccessLog " + os.path.join(f, "log/access_log"),
            "ErrorLog " + os.path.join(f, "log/error_log"),
            "PageLog " + os.path.join(f, "log/page_log"),
            "Printcap " + os.path.join(f, "printcap"), "FileDevice Yes", "Sandboxing Relaxed", ""]))
        self._write("etc/cupsd.conf", "\n".join([
            "Listen " + self.socket,
            "LogLevel " + os.environ.get("CW_CUPS_LOG_LEVEL", "info"), "MaxLogSize 0", "Browsing No", "WebInterface No", "DefaultAuthType None",
            "PreserveJobFiles No", "MaxJobs 0",
            "<Location />", "Order allow,deny", "Allow all", "</Location>",
            "<Policy default>", "<Limit All>", "Order deny,allow", "</Limit>", "</Policy>", ""]))

    def start(self, timeout=60):
        why = available()
        if why:
            raise RuntimeError(why)
        os.makedirs(self.folder, exist_ok=True)
        self._configure()
        self._run(timeout)
        for queue in QUEUES:
            self.lpadmin("-p", queue, "-E", "-v", "cups-pdf:/", "-P", PPD, "-o", "pdftops-renderer-default=pdftocairo")
        self.lpadmin("-d", QUEUES[0])
        return self

    def _run(self, timeout):
        """Runs the scheduler on the folder's configuration, once it answers."""
        self.proc = subprocess.Popen(
            [CUPSD, "-f", "-c", os.path.join(self.folder, "etc/cupsd.conf"),
             "-s", os.path.join(self.folder, "etc/cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.folder, "log/cupsd.out"), "w"),
            env=self.env())
        with open(os.path.join(self.folder, "cupsd.pid"), "w") as f:
            f.write(str(self.proc.pid))
        deadline = time.time() + loadscale.scaled(timeout)
        while subprocess.run(["lpstat", "-r"], env=self.env(), capture_output=True, text=True).stdout.strip() \
                != "scheduler is running":
            if self.proc.poll() is not None or time.time() > deadline:
                raise RuntimeError("the private scheduler did not start: " + self.log())
            time.sleep(0.1)

    def resume(self, timeout=60):
        """Starts the scheduler stopped by `stop` again, with the queues,
        jobs and default it had."""
        self._run(timeout)
        return self

    def add_queue(self, name, description=None, *options):
        """Adds a PDF queue; `options` are lpadmin's (-o PageSize=A5)."""
        args = ["-p", name, "-E", "-v", "cups-pdf:/", "-P", PPD, "-o", "pdftops-renderer-default=pdftocairo"]
        if description:
            args += ["-D", description]
        self.lpadmin(*args, *options)
        return name

    def add_margins_queue(self, name, left, top, right, bottom):
        """Adds a PDF queue whose PPD gives hardware margins (millimetres)
        on every paper, as an office laser printer's does."""
        with open(PPD) as f:
            ppd = f.read()
        l, t, r, b = (float(v) * 72 / 25.4 for v in (left, top, right, bottom))
        ppd = ppd.replace("*HWMargins: 0 0 0 0", "*HWMargins: %.2f %.2f %.2f %.2f" % (l, b, r, t))
        ppd = re.sub(r'(\*ImageableArea [^:]+: )"0 0 ([\d.]+) ([\d.]+)"',
                     lambda m: '%s"%.2f %.2f %.2f %.2f"' % (m.group(1), l, b, float(m.group(2)) - r,
                                                          float(m.group(3)) - t), ppd)
        path = self._write("%s.ppd" % name, ppd)
        self.lpadmin("-p", name, "-E", "-v", "cups-pdf:/", "-P", path, "-o", "pdftops-renderer-default=pdftocairo")
        return name

    def add_paper_queue(self, name, paper):
        """Adds a PDF queue whose PPD offers only `paper` (its PPD name,
        "A5"), and no size of the user's, as a printer with one tray does."""
        with open(PPD) as f:
            lines = f.read().split("\n")
        kept, skipping = [], False
        for line in lines:
            if skipping:
                skipping = not line.startswith("*End")
                continue
            if line.startswith("*CustomPageSize"):
                skipping = True
                continue
            if line.startswith(("*ParamCustomPageSize", "*NonUIOrderDependency: 100 AnySetup *CustomPageSize",
                                "*MaxMediaWidth", "*MaxMediaHeight")):
                continue
            m = re.match(r"\*(PageSize|PageRegion|ImageableArea|PaperDimension) ([^/:]+)[/:]", line)
            if m and m.group(2) != paper:
                continue
            m = re.match(r"\*Default(PageSize|PageRegion|ImageableArea|PaperDimension):", line)
            if m:
                line = "*Default%s: %s" % (m.group(1), paper)
            kept.append(line.replace("*VariablePaperSize: True", "*VariablePaperSize: False"))
        path = self._write("%s.ppd" % name, "\n".join(kept))
        self.lpadmin("-p", name, "-E", "-v", "cups-pdf:/", "-P", path, "-o", "pdftops-renderer-default=pdftocairo")
        return name

    def add_fine_queue(self):
        """Adds FINE_QUEUE: the PDF queue with 1200dpi as its default resolution."""
        return self.add_queue(FINE_QUEUE, None, "-o", "Resolution=1200dpi")

    def lpadmin(self, *args):
        subprocess.run(["lpadmin", *args], env=self.env(), check=True, capture_output=True)

    def reject(self, queue, reason=None):
        subprocess.run(["cupsreject", *(["-r", reason] if reason else []), queue], env=self.env(), check=True,
                       capture_output=True)

    def accept(self, queue):
        subprocess.run(["cupsaccept", queue], env=self.env(), check=True, capture_output=True)

    def remove(self, queue):
        self.lpadmin("-x", queue)

    def log(self):
        try:
            with open(os.path.join(self.folder, "log/error_log")) as f:
                return f.read()[-4000:]
        except OSError:
            return ""

    def outputs(self):
        return sorted(glob.glob(os.path.join(self.out, "*.pdf")))

    def wait_output(self, job, timeout=180):
        """The PDF cups-pdf wrote for job number `job`, once written whole."""
        deadline = time.time() + loadscale.scaled(timeout)
        while time.time() < deadline:
            done = self._job_done(job)
            for path in self.outputs():
                if os.path.basename(path).endswith("job_%d.pdf" % job) and done:
                    return path
            if done or self._stopped():
                break
            time.sleep(0.3)
        raise RuntimeError("job %d wrote no PDF: %s" % (job, self.log()))

    def _job_done(self, job):
        text = subprocess.run(["lpstat", "-W", "completed", "-o"], env=self.env(),
                              capture_output=True, text=True).stdout
        return any(line.split()[0].endswith("-%d" % job) for line in text.splitlines() if line.split())

    def _stopped(self):
        """A queue the scheduler stopped after a failed job."""
        text = subprocess.run(["lpstat", "-p"], env=self.env(), capture_output=True, text=True).stdout
        return "disabled" in text

    def stop(self):
        pid = self.proc.pid if self.proc else None
        if pid is None:
            try:
                with open(os.path.join(self.folder, "cupsd.pid")) as f:
                    pid = int(f.read())
            except (OSError, ValueError):
                return
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        if self.proc:
            try:
                self.proc.wait(timeout=loadscale.scaled(30))
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            return
        # Started by another program: gone only once it no longer answers,
        # so that the caller's removal of the folder does not race with the
        # scheduler writing its state on the way out.
        deadline = time.time() + loadscale.scaled(30)
        while time.time() < deadline:
            try:
                with open("/proc/%d/stat" % pid) as f:
                    # A zombie no one reaps has ended all the same.
                    if f.read().rsplit(")", 1)[-1].split()[0] == "Z":
                        return
            except (OSError, IndexError):
                return
            time.sleep(0.05)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def main():
    commands = ("start", "stop", "check", "fine", "add", "margins", "paper", "halt", "resume")
    if len(sys.argv) < 3 or sys.argv[1] not in commands or \
            (len(sys.argv) > 3) != (sys.argv[1] in ("add", "margins", "paper")) or \
            (sys.argv[1] == "margins" and len(sys.argv) != 8) or (sys.argv[1] == "paper" and len(sys.argv) != 5):
        sys.exit("usage: privatecups.py start|stop|check|fine|halt|resume FOLDER, "
                 "privatecups.py add FOLDER NAME [DESCRIPTION [OPTION...]], "
                 "privatecups.py margins FOLDER NAME LEFT TOP RIGHT BOTTOM, "
                 "privatecups.py paper FOLDER NAME PAPER")
    cups = PrivateCups(sys.argv[2])
    if sys.argv[1] == "check":
        why = available()
        print(why or "ok")
        sys.exit(0 if why is None else 1)
    if sys.argv[1] in ("stop", "halt"):
        cups.stop()
        return
    if sys.argv[1] == "add":
        print(cups.add_queue(*sys.argv[3:]))
        return
    if sys.argv[1] == "margins":
        print(cups.add_margins_queue(*sys.argv[3:]))
        return
    if sys.argv[1] == "paper":
        print(cups.add_paper_queue(*sys.argv[3:]))
        return
    if sys.argv[1] == "resume":
        cups.resume()
        cups.proc = None
        print(cups.socket)
        return
    if sys.argv[1] == "fine":
        print(cups.add_fine_queue())
        return
    cups.start()
    # The scheduler outlives this program: it is stopped by `stop`.
    cups.proc = None
    print(cups.socket)


if __name__ == "__main__":
    main()
