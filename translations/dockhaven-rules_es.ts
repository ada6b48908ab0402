<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>Drive connected</source>
        <translation>Unidad conectada</translation>
    </message>
    <message>
        <source>%@ is connected. Dockhaven can open it or copy its new files.</source>
        <translation>%@ está conectada. Dockhaven puede abrirla o copiar sus archivos nuevos.</translation>
    </message>
    <message>
        <source>%@ is connected</source>
        <translation>%@ está conectada</translation>
    </message>
    <message>
        <source>What should Dockhaven do?</source>
        <translation>¿Qué debe hacer Dockhaven?</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Ahora no</translation>
    </message>
    <message>
        <source>Copy new files to a folder…</source>
        <translation>Copiar los archivos nuevos a una carpeta…</translation>
    </message>
    <message>
        <source>Ejects when the copy or Shortcut is done</source>
        <translation>Se expulsa cuando terminan la copia o el atajo</translation>
    </message>
    <message>
        <source>Set Up…</source>
        <translation>Configurar…</translation>
    </message>
    <message>
        <source>Don’t Ask for This Drive</source>
        <translation>No preguntar por esta unidad</translation>
    </message>
    <message>
        <source>Waiting: %lld</source>
        <translation>En espera: %lld</translation>
    </message>
</context>
</TS>
