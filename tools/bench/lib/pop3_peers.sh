# The peer programs of the POP3 benchmarks: mpop (into a Maildir), fetchmail (an MDA
# writing each message to a file) and getmail6 (into a Maildir), each fetching a whole
# mailbox with the server's mail kept. Source it; it defines functions only.
#   pop3_peer_mpop DIR PORT USER PASS
#   pop3_peer_fetchmail DIR PORT USER PASS
#   pop3_peer_getmail DIR PORT USER PASS
# Each prepares DIR and prints the command line that does the fetch.

pop3_peer_mpop() {
  local d=$1 port=$2 user=$3 pass=$4
  mkdir -p "$d/md/"{cur,new,tmp}
  cat > "$d/rc" <<RC
defaults
tls off
account bench
host 127.0.0.1
port $port
user $user
password $pass
auth user
delivery maildir $d/md
keep on
only_new off
uidls_file $d/uidls
RC
  chmod 600 "$d/rc"
  echo "mpop -C $d/rc -q bench"
}

pop3_peer_fetchmail() {
  local d=$1 port=$2 user=$3 pass=$4
  mkdir -p "$d/out"
  cat > "$d/deliver.sh" <<SH
#!/bin/sh
cat > "\$(mktemp $d/out/msg.XXXXXXXX)"
SH
  chmod +x "$d/deliver.sh"
  cat > "$d/rc" <<RC
set invisible
set no syslog
poll 127.0.0.1 with proto POP3 service $port auth password
    user "$user" there with password "$pass" is "root" here
    options keep fetchall sslproto '' mda "$d/deliver.sh"
RC
  chmod 600 "$d/rc"
  echo "env FETCHMAILHOME=$d fetchmail -f $d/rc --pidfile $d/pid -i $d/ids"
}

pop3_peer_getmail() {
  local d=$1 port=$2 user=$3 pass=$4
  mkdir -p "$d/md/"{cur,new,tmp} "$d/state"
  chown -R nobody:nogroup "$d/md"
  cat > "$d/rc" <<RC
[retriever]
type = SimplePOP3Retriever
server = 127.0.0.1
port = $port
username = $user
password = $pass
[destination]
type = Maildir
path = $d/md/
user = nobody
[options]
read_all = true
delete = false
verbose = 0
RC
  echo "getmail --getmaildir $d/state --rcfile $d/rc"
}
