"""What a page of the wizard stands on goes while a person is at work: file, folder and database server.

    vanishing_test.py FOLDER_WITH_THE_PROGRAMS

On each page something is taken away; the window says so in German, keeps what was entered, and goes on once the thing is
back. In the end the import is done, and taken back. Ends with 77 where this machine lacks what is needed.
"""

import os
import shlex
import subprocess
import sys

import private_desktop

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "servers"))
import postgres_server  # noqa: E402  (it stands in another folder)

SPECIFICATION = """[Common]
Description=Probe
Application=2
ImportClass=ksbimport.importkunden
Provider=Textdatei
FileName={source}
ColumnHeadings=True
FileFormat=ANSI
Delimiter=;
TextRecognition="
SaveFile=0
SavePath=
DeleteFile=0
[FieldAssignments]
KundenNummer=FIELD:Nr
Bez1=FIELD:Name
Ort=FIELD:Ort
"""
SOURCE = "Nr;Name;Ort\r\n501;Bäckerei Schäfer;Köln\r\n502;Jürgen Groß;Hamburg\r\n"
FIELDS = "Felder und ihre Zuordnung"
LOST = ("Die Verbindung zum Datenbankserver ist verloren und wird wiederhergestellt ...\n"
        "\"Abbrechen\" trennt die Verbindung zum Server; der nächste Schritt baut sie wieder auf.")
MOST_ATTEMPTS = 60


def check(condition, what):
    if not condition:
        raise AssertionError(what)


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


class Session:
    def __init__(self, reader, app, folder, source):
        self.reader = reader
        self.app = app
        self.folder = os.path.join(folder, "Import")
        self.specification = os.path.join(self.folder, "Probe.IMP")
        self.source = source

    def window(self, role, name):
        return self.reader.Window.shown(self.app, lambda window: window.has(role, name), f"window with '{name}'")

    def host(self):
        return self.window("push button", "Kunden importieren...")

    def step(self, number):
        return self.window("label", f"Schritt {number}")

    def box(self, begin, button="OK"):
        """Reads the message box that begins so, and presses its button."""
        box = self.reader.Window.shown(
            self.app, lambda window: window.accessible.getRoleName() == "alert" and
            any(text.startswith(begin) for text in window.texts()), f"box '{begin}'")
        box.press(button)
        self.reader.eventually(lambda: not self.reader.is_showing(box.accessible), "the end of the box")

    def write_specification(self):
        with open(self.specification, "w", encoding="cp1252") as file:
            file.write(SPECIFICATION.format(source=self.source))

    def write_source(self):
        with open(self.source, "w", encoding="cp1252", newline="") as file:
            file.write(SOURCE)

    def without_folder(self, act):
        """While `act` runs, the folder of the specifications has another name."""
        os.rename(self.folder, self.folder + "-weg")
        try:
            act()
        finally:
            os.rename(self.folder + "-weg", self.folder)

    def assigned(self):
        return [line[1] for line in self.step(3).lines(FIELDS) if line[1]]


def lose_files(session):
    session.write_specification()
    session.write_source()
    session.host().press("Kunden importieren...")
    step1 = session.step(1)
    step1.select_line("list", "Importspezifikationen", "Probe")
    os.remove(session.specification)
    step1.press("Weiter")
    session.box(f"Fehler: Datei nicht gefunden: {session.specification}")
    session.write_specification()
    session.step(1).press("Weiter")

    step2 = session.step(2)
    os.remove(session.source)
    missing = f"Die Datei ''{session.source}'' existiert nicht."
    step2.press("Datenquelle testen")
    step2.says(missing)
    step2.press("Weiter")
    session.box(missing)
    check(session.reader.read(step2.find("text", "Dateiname")) == session.source, "the name of the file is lost")
    session.write_source()
    step2.press("Weiter")

    step3 = session.step(3)
    step3.select_line("table", FIELDS, "Bez2")
    step3.choose("Import-Feld:")
    step3.type_into("Import-Feld", "Ort")
    kept = ["«Nr»", "«Name»", "«Ort»", "«Ort»"]

    def save():
        step3.press("Speichern")
        session.reader.eventually(lambda: any("Arbeitskopie" in text for text in step3.texts()), "why it is not saved")

    session.without_folder(save)
    step3.press("Speichern")
    step3.says("Die Einstellungen sind gespeichert.")
    check(session.assigned() == kept, f"assigned are {session.assigned()}")

    step3.press("Fertigstellen")
    confirmation = session.window("radio button", "Datenquelle testen")
    confirmation.says("2 Datensätze")
    os.remove(session.source)
    confirmation.press("OK")
    session.box("Fehler: Datei nicht gefunden")
    result = session.window("label", "Ergebnis")
    result.says("Test mit Fehlern beendet")
    result.says("gelesen: 0")
    session.write_source()


def lose_server(session, server):
    result = session.window("label", "Ergebnis")
    result.press("Jetzt importieren")
    result = session.window("label", "neu gespeichert: 2")
    check(server.sql("SELECT Bez2 FROM Kunden ORDER BY KundenNummer") == "Köln\nHamburg", "other records are stored")
    # On the result page: the person gives up waiting, and takes the import back when the server runs again.
    server.stop()
    result.press("Rückgängig machen...")
    # While it waits the program answers the bus slowly; other windows are not looked through.
    wait = session.reader.Window.shown(session.app, lambda window: window.accessible.name == "Bitte warten",
                                       "the wait")
    wait.find("label", LOST)
    wait.press("Abbrechen")
    session.box("Soll der Importlauf", "Ja")
    session.box("Fehler: ")
    server.start()
    undo(session, result)
    check(server.sql("SELECT count(*) FROM Kunden") == "0", "the import was not taken back")
    session.window("label", "Ergebnis").press("Schließen")


def undo(session, result):
    """Until it is done: for some seconds behind a vain attempt the program does not ask the server again."""
    def answered():
        if result.has("text", "Hinweise zum Import"):
            return "done"
        return "refused" if any(window and session.reader.is_showing(window) and window.getRoleName() == "alert"
                                for window in session.app) else None

    for _ in range(MOST_ATTEMPTS):
        result.press("Rückgängig machen...")
        session.box("Soll der Importlauf", "Ja")
        if session.reader.eventually(answered, "an answer") == "done":
            break
        session.box("Fehler: ")
    told = session.reader.read(result.find("text", "Hinweise zum Import"))
    check(told == "2 Adressen gelöscht, 0 Adressen wiederhergestellt.", f"told is {told}")


def run(desktop):
    import screen_reader  # connects to the bus that the environment names

    programs = sys.argv[1]
    folder = os.path.join(desktop.folder, "host")
    source = os.path.join(desktop.folder, "Müller.txt")
    server = Server()
    try:
        subprocess.run([os.path.join(programs, "kestrel-import"), "init", folder, "--host", server.connection()],
                       check=True, stdout=subprocess.DEVNULL)
        host = desktop.start([os.path.join(programs, "kestrel-host"), folder, "--host", server.connection()], "host.log")
        session = Session(screen_reader, screen_reader.application("kestrel-host"), folder, source)
        try:
            lose_files(session)
            lose_server(session, server)
        except Exception as error:
            print(f"{type(error).__name__}: {error}")
            print(f"kestrel-host: {'runs' if host.poll() is None else host.returncode}\n{desktop.log('host.log')}")
            for window in session.app:
                if window is not None and screen_reader.is_showing(window):
                    print("Shown:", screen_reader.Window(window).texts())
            if len(sys.argv) > 2:
                subprocess.run(["import", "-window", "root", sys.argv[2]], check=False)
            raise
    finally:
        server.close()
    print("The window told what had gone, and went on.")


if __name__ == "__main__":
    sys.exit(private_desktop.run_test(run))
