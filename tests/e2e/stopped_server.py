"""A database server that a test stops and starts again."""

import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "servers"))
import postgres_server  # noqa: E402  (it stands in another folder)


class Server:
    """A database server that can be stopped and started again, with what it holds."""

    def __init__(self):
        script = os.path.abspath(postgres_server.__file__)
        self.process = subprocess.Popen([sys.executable, "-B", script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        _, self.port, _, self.password = self.process.stdout.readline().split()
        user = postgres_server.unprivileged_user()
        self.as_user = {} if user is None else {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []}
        self.data = self.sql("SHOW data_directory")
        with open(os.path.join(self.data, "postmaster.opts"), encoding="utf-8") as file:
            self.options = shlex.split(file.read())[3:]

    def connection(self):
        return f"postgresql://kestrel:{self.password}@127.0.0.1:{self.port}/postgres"

    def sql(self, text):
        done = subprocess.run(["psql", "-XqAt", "-h", "127.0.0.1", "-p", self.port, "-U", "kestrel", "-c", text,
                               "postgres"], env={**os.environ, "PGPASSWORD": self.password}, check=True,
                              stdout=subprocess.PIPE, text=True)
        return done.stdout.strip()

    def stop(self):
        self._control("-m", "fast", "stop")

    def start(self):
        self._control("-o", shlex.join(self.options), "-l", os.path.join(self.data, "log"), "start")

    def _control(self, *arguments):
        subprocess.run([postgres_server.find_program("pg_ctl"), "-w", "-D", self.data, *arguments], check=True,
                       stdout=subprocess.DEVNULL, cwd="/", **self.as_user)

    def close(self):
        # It ends its own server only; one that was started again is stopped here.
        subprocess.run([postgres_server.find_program("pg_ctl"), "-w", "-D", self.data, "-m", "immediate", "stop"],
                       check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd="/", **self.as_user)
        self.process.stdin.close()
        self.process.wait()
