#!/usr/bin/env python3
"""Measures an import with duplicate check into PostgreSQL beside what a person would do without it.

usage: bench/postgres_duplicates.py [--build DIR] [--records N] [--rounds N]

Starts a server whose commits reach the disk. Each round is one of each, on a database of its own: inserts of one round
trip and one commit each; psql's COPY of the file into a plain table and an SQL join that finds the suspected duplicates
in it; the import. The join compares texts as they stand, without the rules of our keys, and stores no address.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from result_line import report
from server_sources import run_import, start, stop, SERVERS

COLUMNS = ("kundennummer", "bez1", "bez2", "bez3", "strasse", "land", "plz", "ort", "telefon", "email", "gruppe",
           "datum", "umsatz", "rabatt", "anzahl", "bemerkung")
# As the keys of the sample host: the whole address; names and postcode; name and street.
KEYS = ("lower(bez1 || bez2 || bez3 || strasse || plz || ort)", "lower(bez1 || bez2 || bez3 || plz)",
        "lower(bez1 || strasse)")
LIMIT_OF_INSERTS, LIMIT_OF_COPY = 8.0, 1.5


class Server:
    """A PostgreSQL server of its own, and what its processes cost."""

    def __init__(self):
        command = [sys.executable, os.path.join(SERVERS, "postgres_server.py"), "--durable"]
        self.process, (_, port, _, password) = start(command)
        self.url = f"postgresql://kestrel:{password}@127.0.0.1:{port}/"
        self.pid = int(self.psql("postgres", "SELECT pg_read_file('postmaster.pid')").split()[0])
        self.databases = 0

    def psql(self, database, *commands):
        words = [word for command in commands for word in ("-c", command)]
        return subprocess.run(["psql", "-XqAt", "-v", "ON_ERROR_STOP=1", self.url + database, *words], check=True,
                              capture_output=True, text=True).stdout

    def new_database(self):
        self.databases += 1
        name = f"messung{self.databases}"
        self.psql("postgres", f"CREATE DATABASE {name}", "CHECKPOINT")
        return name

    def cpu_seconds(self):
        """Of all its processes, those of sessions that have ended included."""
        def of(pid, fields):
            try:
                words = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            except FileNotFoundError:
                return 0  # it has just ended, and counts as one of the server's children that have
            return sum(int(words[field]) for field in fields) / os.sysconf("SC_CLK_TCK")
        children = Path(f"/proc/{self.pid}/task/{self.pid}/children").read_text().split()
        return of(self.pid, (11, 12, 13, 14)) + sum(of(child, (11, 12)) for child in children)


class Cost:
    """Seconds of a step: by the clock, and of the processor, here and at the server."""

    def __init__(self, server, step):
        before = os.times()
        server_before, begin = server.cpu_seconds(), time.monotonic()
        self.result = step()
        self.clock = time.monotonic() - begin
        after = os.times()
        self.client = after.children_user + after.children_system - before.children_user - before.children_system
        self.server = server.cpu_seconds() - server_before

    def __str__(self):
        return f"{self.clock:.1f} s; processor: client {self.client:.1f} s, server {self.server:.1f} s"


def committed_inserts(build, server):
    """How many a second."""
    program = build / "bin" / "server_sources_bench"
    words = subprocess.run([program, "insert", server.url + server.new_database(), "40000"], check=True,
                           capture_output=True, text=True).stdout
    return float(words.split("one by one ")[1].split(",")[0])


def copy_and_join(server, file, database):
    columns = ", ".join(f"{column} text" for column in COLUMNS)
    joins = " UNION ".join(
        f"SELECT b.nr FROM (SELECT nr, {key} AS k FROM kopie) a JOIN (SELECT nr, {key} AS k FROM kopie) b"
        " ON a.k = b.k AND a.nr < b.nr" for key in KEYS)
    server.psql(database, f"CREATE TABLE kopie (nr serial, {columns})",
                f"\\copy kopie ({', '.join(COLUMNS)}) FROM '{file}' (FORMAT csv, HEADER, DELIMITER ';', "
                "ENCODING 'WIN1252')", f"CREATE TABLE dubletten AS {joins}")
    return int(server.psql(database, "SELECT count(*) FROM dubletten"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=Path(__file__).resolve().parent.parent / "build" / "release")
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    by_inserts, by_copy = [], []
    with tempfile.TemporaryDirectory() as folder:
        file = os.path.join(folder, "adressen.txt")
        with open(file, "wb") as target:
            subprocess.run([options.build / "bin" / "generate_addresses", str(options.records)], stdout=target,
                           check=True)
        server = Server()
        try:
            for _ in range(options.rounds):
                inserts = committed_inserts(options.build, server)
                copy_database, own_database = server.new_database(), server.new_database()
                copy = Cost(server, lambda: copy_and_join(server, file, copy_database))
                own = Cost(server, lambda: run_import(str(options.build / "bin"), folder, server.url + own_database,
                                                      file, True, True))
                held_back = int(server.psql(own_database, "SELECT sum(zurueckgehalten) FROM importlauf"))
                print(f"committed inserts of one round trip each: {inserts:.0f} a second")
                print(f"COPY and join: {copy}; {copy.result} suspected duplicates")
                print(f"import: {own}; {held_back} held back", flush=True)
                by_inserts.append(own.result / inserts)
                by_copy.append(options.records / own.result / copy.clock)
        finally:
            stop(server.process)
    middle = options.rounds // 2
    inserts, copy = sorted(by_inserts)[middle], sorted(by_copy)[middle]
    print(f"middle of {options.rounds} rounds: {inserts:.1f} x the committed inserts (at least {LIMIT_OF_INSERTS}), "
          f"{copy:.2f} x the time of COPY and join (at most {LIMIT_OF_COPY})")
    report("import with duplicate check into PostgreSQL / committed inserts", f"{inserts:.1f} x", ratio=inserts,
           limit=LIMIT_OF_INSERTS, at_least=True)
    report("import with duplicate check into PostgreSQL / psql's COPY and an SQL join", f"{copy:.2f} x", ratio=copy,
           limit=LIMIT_OF_COPY)


if __name__ == "__main__":
    main()
