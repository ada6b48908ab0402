<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>The system is using it</source>
        <translation>El sistema lo está usando</translation>
    </message>
    <message>
        <source>Waiting on an app</source>
        <translation>Esperando a una app</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Force eject %@?</source>
        <translation>¿Forzar la expulsión de %@?</translation>
    </message>
    <message>
        <source>The system unmounts the drive even though something is using it. Files that are open on it can lose unsaved changes or be damaged.</source>
        <translation>El sistema desmonta la unidad aunque algo la esté usando. Los archivos abiertos en ella pueden perder cambios sin guardar o dañarse.</translation>
    </message>
    <message>
        <source>%@ is writing to the drive right now. Forcing it now is likely to damage that file.</source>
        <translation>%@ está escribiendo en la unidad ahora mismo. Forzar la expulsión ahora probablemente dañe ese archivo.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Force Eject</source>
        <translation>Forzar expulsión</translation>
    </message>
    <message>
        <source>Quit what’s using %@, then eject it?</source>
        <translation>¿Cerrar lo que usa %@ y expulsarla?</translation>
    </message>
    <message>
        <source>Dockhaven asks %@ to quit, the same as choosing Quit. An app with unsaved work asks you first; nothing is force-quit.</source>
        <translation>Dockhaven pide a %@ que se cierre, igual que al elegir Salir. Una app con trabajo sin guardar te pregunta antes; no se fuerza el cierre de nada.</translation>
    </message>
    <message>
        <source>Tick the programs Dockhaven may stop. Stopping one ends it at once (a terminal window running it closes its program); unsaved work in it is lost.</source>
        <translation>Marca los programas que Dockhaven puede detener. Detener uno lo termina al instante (una ventana de terminal que lo ejecuta cierra su programa); se pierde el trabajo sin guardar en él.</translation>
    </message>
    <message>
        <source>Dockhaven can’t ask %@ to quit from here: no window of it can be reached. Save your work and quit it yourself.</source>
        <translation>Dockhaven no puede pedir a %@ que se cierre desde aquí: no alcanza ninguna de sus ventanas. Guarda tu trabajo y ciérrala tú.</translation>
    </message>
    <message>
        <source>The system’s services on the list are left alone; Dockhaven tries again after they let go.</source>
        <translation>Los servicios del sistema de la lista no se tocan; Dockhaven lo intenta de nuevo cuando la suelten.</translation>
    </message>
    <message>
        <source>Stop %@ (writing to the drive)</source>
        <translation>Detener %@ (escribe en la unidad)</translation>
    </message>
    <message>
        <source>Stop %@</source>
        <translation>Detener %@</translation>
    </message>
    <message>
        <source>Quit and Eject</source>
        <translation>Cerrar y expulsar</translation>
    </message>
    <message>
        <source>Stop the Time Machine backup to %@?</source>
        <translation>¿Detener la copia de Time Machine en %@?</translation>
    </message>
    <message>
        <source>The backup stops partway; Time Machine finishes it the next time it runs. Your earlier backups are kept.</source>
        <translation>La copia se detiene a medias; Time Machine la termina la próxima vez que se ejecute. Tus copias anteriores se conservan.</translation>
    </message>
    <message>
        <source>Stop Backup</source>
        <translation>Detener copia</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Crítico</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
</context>
</TS>
