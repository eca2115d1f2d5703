"""A WebSocket game-server stand-in for the channel tests, on 127.0.0.1.

Prints "listening PORT" once it accepts, then serves until its standard
input closes. Each binary message from the client may hold several framed
packets (4-byte big-endian length, client sync id, server sync id, message
type id, payload); each packet is answered by its message type id:
  1  send the payload as one binary message, as it is
  2  send the payload as one text message
  3  echo the packet, then close the connection
  4  answer with a packet whose payload is the number of messages received
  5  answer with a packet whose payload is the TLS server name the client
     sent (SNI), or "none"
  other: echo the packet as one binary message
"""

import argparse
import asyncio
import ssl
import sys

import websockets


last_server_name = None


def remember_server_name(ssl_object, server_name, context):
    global last_server_name
    last_server_name = server_name


def frame(head, payload):
    body = head + payload
    return len(body).to_bytes(4, "big") + body


async def serve_client(ws, path=None):
    received = 0
    try:
        async for message in ws:
            if isinstance(message, str):
                continue
            received += 1
            offset = 0
            while offset + 4 <= len(message):
                length = int.from_bytes(message[offset:offset + 4], "big", signed=True)
                body = message[offset + 4:offset + 4 + length]
                offset += 4 + length
                kind = int.from_bytes(body[4:6], "big", signed=True)
                payload = body[6:]
                if kind == 1:
                    await ws.send(payload)
                elif kind == 2:
                    await ws.send(payload.decode("latin-1"))
                elif kind == 3:
                    await ws.send(frame(body[:6], payload))
                    await ws.close()
                    return
                elif kind == 4:
                    await ws.send(frame(body[:6], str(received).encode()))
                elif kind == 5:
                    await ws.send(frame(body[:6], (last_server_name or "none").encode()))
                else:
                    await ws.send(frame(body[:6], payload))
    except websockets.ConnectionClosed:
        pass


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    options = parser.parse_args()
    context = None
    if options.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
        context.sni_callback = remember_server_name
    async with websockets.serve(serve_client, "127.0.0.1", 0, ssl=context, max_size=None) as server:
        port = next(iter(server.sockets)).getsockname()[1]
        print("listening", port, flush=True)
        loop = asyncio.get_running_loop()
        await loop.run_in_executor(None, sys.stdin.read)


asyncio.run(main())
