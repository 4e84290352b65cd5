-- What the package for all users needs that wixl cannot write, added to the MSI it
-- builds with msibuild, one statement per line (tools/windows/machine-package.sh).
-- The office's defaults, each written only when given, as lines of the VIdorod.ini
-- beside the program; the lines go with the package on removal.
CREATE TABLE `IniFile` (`IniFile` CHAR(72) NOT NULL, `FileName` CHAR(255) NOT NULL LOCALIZABLE, `DirProperty` CHAR(72), `Section` CHAR(96) NOT NULL LOCALIZABLE, `Key` CHAR(128) NOT NULL LOCALIZABLE, `Value` CHAR(255) NOT NULL LOCALIZABLE, `Action` SHORT NOT NULL, `Component_` CHAR(72) NOT NULL PRIMARY KEY `IniFile`)
INSERT INTO `IniFile` (`IniFile`, `FileName`, `DirProperty`, `Section`, `Key`, `Value`, `Action`, `Component_`) VALUES ('IniStation', 'VIdorod.ini', 'INSTALLDIR', 'pr', 'stan', '[STATION]', 0, 'DefaultStation')
INSERT INTO `IniFile` (`IniFile`, `FileName`, `DirProperty`, `Section`, `Key`, `Value`, `Action`, `Component_`) VALUES ('IniConnection', 'VIdorod.ini', 'INSTALLDIR', 'settings', 'sConn', '[CONNECTION]', 0, 'DefaultConnection')
INSERT INTO `IniFile` (`IniFile`, `FileName`, `DirProperty`, `Section`, `Key`, `Value`, `Action`, `Component_`) VALUES ('IniProxyHost', 'VIdorod.ini', 'INSTALLDIR', 'settings', 'proxy', '[PROXYHOST]', 0, 'DefaultProxyHost')
INSERT INTO `IniFile` (`IniFile`, `FileName`, `DirProperty`, `Section`, `Key`, `Value`, `Action`, `Component_`) VALUES ('IniProxyPort', 'VIdorod.ini', 'INSTALLDIR', 'settings', 'pport', '[PROXYPORT]', 0, 'DefaultProxyPort')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RemoveIniValues', '', 3100)
-- The file itself, which the removal of its lines leaves with its empty sections; the
-- users' own settings are in their %APPDATA% and stay.
INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `FileName`, `DirProperty`, `InstallMode`) VALUES ('RemoveDefaults', 'ServiceRun', 'VIdorod.ini', 'INSTALLDIR', 2)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('WriteIniValues', '', 5100)
UPDATE `Component` SET `Condition` = 'STATION' WHERE `Component` = 'DefaultStation'
UPDATE `Component` SET `Condition` = 'CONNECTION' WHERE `Component` = 'DefaultConnection'
UPDATE `Component` SET `Condition` = 'PROXYHOST' WHERE `Component` = 'DefaultProxyHost'
UPDATE `Component` SET `Condition` = 'PROXYPORT' WHERE `Component` = 'DefaultProxyPort'
UPDATE `Component` SET `Condition` = 'AUTOSTART = "1"' WHERE `Component` = 'ProgramRun'
-- An upgrade given none of a default keeps the installed version's (read by AppSearch,
-- which runs before the old version is removed).
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('KeepStation', 51, 'STATION', '[SAVED_STATION]')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('KeepConnection', 51, 'CONNECTION', '[SAVED_CONNECTION]')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('KeepProxyHost', 51, 'PROXYHOST', '[SAVED_PROXYHOST]')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('KeepProxyPort', 51, 'PROXYPORT', '[SAVED_PROXYPORT]')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('KeepAutoStart', 51, 'AUTOSTART', '[SAVED_AUTOSTART]')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('KeepStation', 'NOT STATION AND SAVED_STATION', 51)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('KeepConnection', 'NOT CONNECTION AND SAVED_CONNECTION', 52)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('KeepProxyHost', 'NOT PROXYHOST AND SAVED_PROXYHOST', 53)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('KeepProxyPort', 'NOT PROXYPORT AND SAVED_PROXYPORT', 54)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('KeepAutoStart', 'NOT AUTOSTART AND SAVED_AUTOSTART', 55)
