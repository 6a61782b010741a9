/*
 * Copies settings between objects known only as TPersistent. Each Assign tests the source's real
 * type and copies the fields it knows, leaving other sources to the base class.
 */
#include "net/socket_types.h"

void TIpSocksServerInfo::Assign(const TPersistent& source) {
  if (const auto* other = dynamic_cast<const TIpSocksServerInfo*>(&source)) {
    Address = other->Address;
    Password = other->Password;
    Port = other->Port;
    SocksVersion = other->SocksVersion;
    UserCode = other->UserCode;
    return;
  }
  TIpBasePersistent::Assign(source);
}

void TIpBaseInits::Assign(const TPersistent& source) {
  if (const auto* other = dynamic_cast<const TIpBaseInits*>(&source)) {
    SocketOptions = other->SocketOptions;
    return;
  }
  TPersistent::Assign(source);
}

void TIpDataInits::Assign(const TPersistent& source) {
  // The base part comes first and takes SocketOptions from a plain TIpBaseInits too; the fields
  // below then keep their values. A new setting must be added to this list to be copied.
  TIpBaseInits::Assign(source);
  if (const auto* other = dynamic_cast<const TIpDataInits*>(&source)) {
    FixedLineLength = other->FixedLineLength;
    IdleTimeout = other->IdleTimeout;
    LineTermChar = other->LineTermChar;
    LineTerminator = other->LineTerminator;
    LogOptions = other->LogOptions;
    ReceiveBufferSize = other->ReceiveBufferSize;
    ReceiveMode = other->ReceiveMode;
    SendBufferSize = other->SendBufferSize;
    StripLineTerminator = other->StripLineTerminator;
  }
}
