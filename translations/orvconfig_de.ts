<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CIPLineEdit</name>
    <message>
        <source>%1, part %2 of %3</source>
        <translation>%1, Teil %2 von %3</translation>
    </message>
</context>
<context>
    <name>EncodeDlg</name>
    <message>
        <source>Worst</source>
        <translation>Sehr niedrig</translation>
    </message>
    <message>
        <source>Worse</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>Bad</source>
        <translation>Mäßig</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Better</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Sehr hoch</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Kompression</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Frame Rate(FPS)</source>
        <translation>Bildrate (FPS)</translation>
    </message>
    <message>
        <source>Bit Rate Control</source>
        <translation>Bitratensteuerung</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Bit Rate(Kb/S)</source>
        <translation>Bitrate (kbit/s)</translation>
    </message>
    <message>
        <source>CBR</source>
        <translation>CBR</translation>
    </message>
    <message>
        <source>VBR</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>Minor Stream1</source>
        <translation>Nebenstream 1</translation>
    </message>
    <message>
        <source>Minor Stream2</source>
        <translation>Nebenstream 2</translation>
    </message>
    <message>
        <source>From %1 to %2 Kb/S</source>
        <translation>Von %1 bis %2 kbit/s</translation>
    </message>
    <message>
        <source>Sub stream</source>
        <translation>Nebenstream</translation>
    </message>
    <message>
        <source>%1, main stream</source>
        <translation>%1, Hauptstream</translation>
    </message>
    <message>
        <source>%1, sub stream</source>
        <translation>%1, Nebenstream</translation>
    </message>
    <message>
        <source>Custom bit rate</source>
        <translation>Eigene Bitrate</translation>
    </message>
    <message>
        <source>The recorder offers no settings for this camera.</source>
        <translation>Der Rekorder bietet für diese Kamera keine Einstellungen an.</translation>
    </message>
    <message>
        <source>The camera does not let this stream be changed.</source>
        <translation>Die Kamera lässt diesen Stream nicht ändern.</translation>
    </message>
    <message>
        <source>The recorder offers no settings for this channel.</source>
        <translation>Der Rekorder bietet für diesen Kanal keine Einstellungen an.</translation>
    </message>
    <message>
        <source>The recorder has no sub stream.</source>
        <translation>Der Rekorder hat keinen Nebenstream.</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>main stream</source>
        <translation>Hauptstrom</translation>
    </message>
    <message>
        <source>sub stream</source>
        <translation>Nebenstrom</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>%1: enter a number from %2 to %3</source>
        <translation>%1: eine Zahl von %2 bis %3 eingeben</translation>
    </message>
    <message>
        <source>%1 (as stored)</source>
        <translation>%1 (wie gespeichert)</translation>
    </message>
    <message>
        <source>%1: lowered from %2 to %3, the most %4 allows</source>
        <translation>%1: von %2 auf %3 gesenkt, das Höchste, was %4 erlaubt</translation>
    </message>
</context>
<context>
    <name>HddManageDlg</name>
    <message>
        <source>Disk</source>
        <translation>Festplatte</translation>
    </message>
    <message>
        <source>Sleep</source>
        <translation>Ruhezustand</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>In Betrieb</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Free/Total Space</source>
        <translation>Frei/Gesamt</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formatieren</translation>
    </message>
    <message>
        <source>Read/Write</source>
        <translation>Lesen/Schreiben</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Nur lesen</translation>
    </message>
    <message>
        <source>Redundant</source>
        <translation>Redundant</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Please Select HDD!</source>
        <translation>Bitte wählen Sie eine Festplatte aus!</translation>
    </message>
    <message>
        <source>%1 will be formatted: everything recorded on it is erased.</source>
        <translation>%1 wird formatiert: Alles, was darauf aufgezeichnet ist, wird gelöscht.</translation>
    </message>
    <message>
        <source>Mode: %1</source>
        <translation>Modus: %1</translation>
    </message>
    <message>
        <source>Disks</source>
        <translation>Festplatten</translation>
    </message>
    <message>
        <source>Formatting %1…</source>
        <translation>%1 wird formatiert…</translation>
    </message>
    <message>
        <source>Setting %1 to %2…</source>
        <translation>%1 wird auf %2 gesetzt…</translation>
    </message>
    <message>
        <source>The recorder is still formatting %1; Refresh shows the disk when it is done.</source>
        <translation>Der Rekorder formatiert %1 noch; „Neu laden“ zeigt die Festplatte, wenn er fertig ist.</translation>
    </message>
</context>
<context>
    <name>KvMessageBox</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>OrvConsole</name>
    <message>
        <source>Password is error.</source>
        <translation>Das Passwort ist falsch.</translation>
    </message>
    <message>
        <source>The user is not exited.</source>
        <translation>Diesen Benutzer gibt es nicht.</translation>
    </message>
    <message>
        <source>The user has logined.</source>
        <translation>Dieser Benutzer ist bereits angemeldet.</translation>
    </message>
    <message>
        <source>The user is locked.</source>
        <translation>Dieser Benutzer ist gesperrt.</translation>
    </message>
    <message>
        <source>The user is invalid.</source>
        <translation>Dieser Benutzer ist ungültig.</translation>
    </message>
    <message>
        <source>Main Connect Fail.</source>
        <translation>Die Hauptverbindung ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Disconnected...</source>
        <translation>Verbindung getrennt …</translation>
    </message>
    <message>
        <source>Fail To Connect.</source>
        <translation>Verbindung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Remote Config</source>
        <translation>Fernkonfiguration</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>System needs to restart to activate new disk status. Would you like to restart now?</source>
        <translation>Das System muss neu starten, damit der neue Festplattenzustand wirksam wird. Jetzt neu starten?</translation>
    </message>
    <message>
        <source>Please select operate param!</source>
        <translation>Bitte wählen Sie aus, was ausgeführt werden soll!</translation>
    </message>
    <message>
        <source>Operate Failed!</source>
        <translation>Vorgang fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Close this window and log in again with the right password.</source>
        <translation>Schließen Sie dieses Fenster und melden Sie sich mit dem richtigen Passwort erneut an.</translation>
    </message>
    <message>
        <source>Close this window and log in again with a user the recorder knows.</source>
        <translation>Schließen Sie dieses Fenster und melden Sie sich mit einem Benutzer an, den der Rekorder kennt.</translation>
    </message>
    <message>
        <source>This user is logged in elsewhere. Close this window, end that session and log in again.</source>
        <translation>Dieser Benutzer ist anderswo angemeldet. Schließen Sie dieses Fenster, beenden Sie jene Sitzung und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>Close this window and log in again once the user has been unlocked.</source>
        <translation>Schließen Sie dieses Fenster und melden Sie sich erneut an, sobald der Benutzer entsperrt ist.</translation>
    </message>
    <message>
        <source>Close this window and log in again with a valid user.</source>
        <translation>Schließen Sie dieses Fenster und melden Sie sich mit einem gültigen Benutzer erneut an.</translation>
    </message>
    <message>
        <source>Close this window, check the recorder&apos;s address and port and that it is on the network, and log in again.</source>
        <translation>Schließen Sie dieses Fenster, prüfen Sie Adresse und Port des Rekorders und ob er im Netz ist, und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>Logging in…</source>
        <translation>Anmeldung…</translation>
    </message>
    <message>
        <source>Reading…</source>
        <translation>Wird gelesen…</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert…</translation>
    </message>
    <message>
        <source>The changes on this page have not been saved. Save them now?</source>
        <translation>Die Änderungen auf dieser Seite wurden nicht gespeichert. Jetzt speichern?</translation>
    </message>
    <message>
        <source>The recorder stored some values differently; the page shows what it holds.</source>
        <translation>Der Rekorder hat einige Werte anders gespeichert; die Seite zeigt, was er hält.</translation>
    </message>
    <message>
        <source>%1 (and %2 more)</source>
        <translation>%1 (und %2 weitere)</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>The recorder stored %1 %2 instead of %3 (channel %4, %5)</source>
        <translation>Der Rekorder hat %1 %2 statt %3 gespeichert (Kanal %4, %5)</translation>
    </message>
    <message>
        <source>main stream</source>
        <translation>Hauptstrom</translation>
    </message>
    <message>
        <source>sub stream</source>
        <translation>Nebenstrom</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Configuration pages</source>
        <translation>Konfigurationsseiten</translation>
    </message>
    <message>
        <source>The connection to the recorder was lost.</source>
        <translation>Die Verbindung zum Rekorder ist abgebrochen.</translation>
    </message>
    <message>
        <source>The recorder did not answer in time.</source>
        <translation>Der Rekorder hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The recorder refused to send these settings.</source>
        <translation>Der Rekorder hat es abgelehnt, diese Einstellungen zu senden.</translation>
    </message>
    <message>
        <source>The recorder does not offer these settings.</source>
        <translation>Der Rekorder bietet diese Einstellungen nicht an.</translation>
    </message>
    <message>
        <source>The recorder&apos;s answer could not be read.</source>
        <translation>Die Antwort des Rekorders konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Waiting for the recorder&apos;s answer, then closing…</source>
        <translation>Warte auf die Antwort des Rekorders, dann wird geschlossen…</translation>
    </message>
    <message>
        <source>Part of the save was applied. The page now shows what the recorder holds.</source>
        <translation>Ein Teil des Speicherns wurde übernommen. Die Seite zeigt jetzt, was der Rekorder enthält.</translation>
    </message>
    <message>
        <source>The user logged in may not run disk commands on this recorder.</source>
        <translation>Der angemeldete Benutzer darf auf diesem Rekorder keine Festplattenbefehle ausführen.</translation>
    </message>
    <message>
        <source>The user logged in may not change this recorder&apos;s settings.</source>
        <translation>Der angemeldete Benutzer darf die Einstellungen dieses Rekorders nicht ändern.</translation>
    </message>
    <message>
        <source>The recorder refused the disk command.</source>
        <translation>Der Rekorder hat den Festplattenbefehl abgelehnt.</translation>
    </message>
    <message>
        <source>The recorder refused one or more of these settings.</source>
        <translation>Der Rekorder hat eine oder mehrere dieser Einstellungen abgelehnt.</translation>
    </message>
</context>
<context>
    <name>OrvDlg</name>
    <message>
        <source>Refresh</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Ausführen</translation>
    </message>
</context>
<context>
    <name>RecordPlanDlg</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Md</source>
        <translation>Bewegung</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>%1: recording periods</source>
        <translation>%1: Aufnahmezeiten</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>regular</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>motion</source>
        <translation>Bewegung</translation>
    </message>
    <message>
        <source>alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1 to %2 %3</source>
        <translation>%1 bis %2 %3</translation>
    </message>
    <message>
        <source>%1: no recording</source>
        <translation>%1: keine Aufnahme</translation>
    </message>
</context>
<context>
    <name>TcpIpDlg</name>
    <message>
        <source>Network Card Type</source>
        <translation>Netzwerkkarte</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>First DNS Server</source>
        <translation>Bevorzugter DNS-Server</translation>
    </message>
    <message>
        <source>Alternate DNS Server</source>
        <translation>Alternativer DNS-Server</translation>
    </message>
    <message>
        <source>Physical Address</source>
        <translation>Physische Adresse</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Anschluss</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>%1: enter all four numbers</source>
        <translation>%1: bitte alle vier Zahlen eingeben</translation>
    </message>
</context>
<context>
    <name>TimerSetDlg</name>
    <message>
        <source>Rec Plan</source>
        <translation>Aufnahmeplan</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Md</source>
        <translation>Bewegung</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Period1</source>
        <translation>Zeitraum 1</translation>
    </message>
    <message>
        <source>Period2</source>
        <translation>Zeitraum 2</translation>
    </message>
    <message>
        <source>Period3</source>
        <translation>Zeitraum 3</translation>
    </message>
    <message>
        <source>Period4</source>
        <translation>Zeitraum 4</translation>
    </message>
    <message>
        <source>Period5</source>
        <translation>Zeitraum 5</translation>
    </message>
    <message>
        <source>Period6</source>
        <translation>Zeitraum 6</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>SUN</source>
        <translation>SO</translation>
    </message>
    <message>
        <source>MON</source>
        <translation>MO</translation>
    </message>
    <message>
        <source>TUE</source>
        <translation>DI</translation>
    </message>
    <message>
        <source>WED</source>
        <translation>MI</translation>
    </message>
    <message>
        <source>THU</source>
        <translation>DO</translation>
    </message>
    <message>
        <source>FRI</source>
        <translation>FR</translation>
    </message>
    <message>
        <source>SAT</source>
        <translation>SA</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>%1 ends before it starts.
To record until midnight, end it at 23:59:59.</source>
        <translation>%1 endet, bevor er beginnt.
Um bis Mitternacht aufzunehmen, lassen Sie ihn um 23:59:59 enden.</translation>
    </message>
    <message>
        <source>%1 ends before it starts.
Split it at midnight: %2-23:59:59 on this day, 00:00:00-%3 on the next day.</source>
        <translation>%1 endet, bevor er beginnt.
Teilen Sie ihn um Mitternacht: %2-23:59:59 an diesem Tag, 00:00:00-%3 am nächsten Tag.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>%1 start</source>
        <translation>%1 Beginn</translation>
    </message>
    <message>
        <source>%1 end</source>
        <translation>%1 Ende</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 ends when it starts and records nothing.
To record all day, end it at 23:59:59.</source>
        <translation>%1 endet, wenn er beginnt, und nimmt nichts auf.
Um den ganzen Tag aufzunehmen, lassen Sie ihn um 23:59:59 enden.</translation>
    </message>
    <message>
        <source>%1 ends when it starts and records nothing.
To record round the clock, split it at midnight: %2-23:59:59 on this day, 00:00:00-%2 on the next day.</source>
        <translation>%1 endet, wenn er beginnt, und nimmt nichts auf.
Um rund um die Uhr aufzunehmen, teilen Sie ihn um Mitternacht: %2-23:59:59 an diesem Tag, 00:00:00-%2 am nächsten Tag.</translation>
    </message>
</context>
<context>
    <name>TreeModel</name>
    <message>
        <source>System Config</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Net Config</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>TCP/IP</source>
        <translation>TCP/IP</translation>
    </message>
    <message>
        <source>Encode Config</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>Audio and Video Streams</source>
        <translation>Audio- und Videostreams</translation>
    </message>
    <message>
        <source>Rcord Config</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Storage Config</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Storage Management</source>
        <translation>Speicherverwaltung</translation>
    </message>
</context>
<context>
    <name>VersionDlg</name>
    <message>
        <source>Software Version</source>
        <translation>Softwareversion</translation>
    </message>
    <message>
        <source>SN</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>Videoeingänge</translation>
    </message>
    <message>
        <source>Audio In</source>
        <translation>Audioeingänge</translation>
    </message>
    <message>
        <source>Alarm In</source>
        <translation>Alarmeingänge</translation>
    </message>
    <message>
        <source>Alarm Out</source>
        <translation>Alarmausgänge</translation>
    </message>
    <message>
        <source>The version information is read from the recorder.</source>
        <translation>Die Angaben stammen vom Rekorder.</translation>
    </message>
</context>
</TS>
