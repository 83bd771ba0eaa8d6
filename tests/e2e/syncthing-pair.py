#!/usr/bin/env python3
"""Joins two freshly generated Syncthing homes into a private pair on
loopback: fixed listen and GUI ports on 127.0.0.1, no discovery, relays, NAT,
usage reports or upgrades, each device knowing the other's address, and one
shared folder per home.

    syncthing-pair.py HOME_A PORT_A FOLDER_A HOME_B PORT_B FOLDER_B
"""
import sys
import xml.etree.ElementTree as ET


def device_id(home):
    return ET.parse(f"{home}/config.xml").getroot().find("device").get("id")


def set_text(parent, tag, text):
    node = parent.find(tag)
    if node is None:
        node = ET.SubElement(parent, tag)
    node.text = text


def configure(home, port, folder, peer_id, peer_port):
    path = f"{home}/config.xml"
    tree = ET.parse(path)
    root = tree.getroot()
    own_id = root.find("device").get("id")
    set_text(root.find("gui"), "address", f"127.0.0.1:{port + 1}")
    options = root.find("options")
    for tag, value in [("listenAddress", f"tcp://127.0.0.1:{port}"),
                       ("globalAnnounceEnabled", "false"),
                       ("localAnnounceEnabled", "false"),
                       ("relaysEnabled", "false"),
                       ("natEnabled", "false"),
                       ("startBrowser", "false"),
                       ("urAccepted", "-1"),
                       ("crashReportingEnabled", "false"),
                       ("autoUpgradeIntervalH", "0"),
                       ("setLowPriority", "false")]:
        set_text(options, tag, value)
    peer = ET.SubElement(root, "device", id=peer_id, name="peer", compression="metadata",
                         introducer="false")
    set_text(peer, "address", f"tcp://127.0.0.1:{peer_port}")
    set_text(peer, "autoAcceptFolders", "false")
    shared = ET.SubElement(root, "folder", id="chronvel", label="Chronvel", path=folder,
                           type="sendreceive", rescanIntervalS="60", fsWatcherEnabled="true",
                           fsWatcherDelayS="1")
    ET.SubElement(shared, "device", id=own_id)
    ET.SubElement(shared, "device", id=peer_id)
    set_text(shared, "markerName", ".stfolder")
    tree.write(path)


def main():
    home_a, port_a, folder_a, home_b, port_b, folder_b = sys.argv[1:7]
    id_a, id_b = device_id(home_a), device_id(home_b)
    configure(home_a, int(port_a), folder_a, id_b, int(port_b))
    configure(home_b, int(port_b), folder_b, id_a, int(port_a))


if __name__ == "__main__":
    main()
