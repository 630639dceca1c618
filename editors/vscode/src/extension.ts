// SPDX-License-Identifier: Apache-2.0
// The extension: starts reposit lsp for definition files and stops it with the editor.

import * as vscode from "vscode";
import { LanguageClient, LanguageClientOptions, ServerOptions } from "vscode-languageclient/node";

let client: LanguageClient | undefined;

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  const program = vscode.workspace.getConfiguration("reposit").get<string>("path", "reposit");
  const server: ServerOptions = { command: program, args: ["lsp"] };
  const options: LanguageClientOptions = {
    documentSelector: [{ language: "reposit" }],
    // reposit.model lists a model's files: a change to it checks the open documents again.
    synchronize: { fileEvents: vscode.workspace.createFileSystemWatcher("**/reposit.model") },
  };
  client = new LanguageClient("reposit", "reposit definitions", server, options);
  context.subscriptions.push(client);
  await client.start();
}

export async function deactivate(): Promise<void> {
  await client?.stop();
}
