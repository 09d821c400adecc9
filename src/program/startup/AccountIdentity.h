#pragma once
// Who runs the program: the account that owns a process and whether the current user is an
// administrator of the computer.
#include <QString>

#include <cstdint>

// The account that owns the process: User its name, Domain the default Kerberos realm of the
// computer (empty when none is configured). False for process 0, a process that does not exist
// and an owner without an account name.
bool GetProcessUser(std::uint32_t dwPID, QString &Domain, QString &User);
// True for the superuser and for members of the groups that may administer the computer
// ("sudo", "wheel" or "admin"), whether or not the program runs with raised rights.
bool IsWindowsAdmin();

// The account that runs this process: its user name and its domain (the computer's default
// Kerberos realm); empty when it cannot be read. They stand in for the diagnostics unit's
// answers until that unit comes.
QString GetUser();
QString GetDomain();
